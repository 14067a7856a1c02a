"""Names people choose, with real keys and clicks in the Chinese locale: a group titled with
Shift+F2 on one of its shortcuts, a shortcut renamed from its menu, the title renamed again by a
double-click on it; the names on screen, in the store and for a screen reader after a restart;
and taking them away gives back the store as it was before."""

import dataclasses
import json
import time
import unittest

from harness import utf8_locale, wait_for
from test_accessibility import ROLE_LIST
from test_keyboard_launch import GROUPS, KeyboardTestCase

# Client points (design pixels) of the first group (at 40, 48, three columns of large icons with
# names, 70 x 80): its title's line, and the centre of its third shortcut (zzzNote1.lnk) with and
# without the title line (20) above the cells.
TITLE = (40 + 5 + 14 + 30, 48 + 7 + 14 - 3 + 10)
NOTE1_TITLED = (40 + 5 + 14 + 140 + 35, 48 + 7 + 14 + 5 + 20 + 40)
NOTE1 = (NOTE1_TITLED[0], NOTE1_TITLED[1] - 20)


class RenameTest(KeyboardTestCase):
    language = 'zh_CN.UTF-8'

    def design(self, point):
        scale = self.dpi / 96 if hasattr(self, 'dpi') else 1
        return self.at((round(point[0] * scale), round(point[1] * scale)))

    def step(self, action, pattern):
        since = self.session.log_count()
        action()
        return self.session.wait_for_log(pattern, since=since)

    def type_text(self, text):
        self.session.xdotool('type', '--delay', '150', text)

    def link_menu_item(self, point, downs, pattern):
        """Opens the shortcut menu at a client point and chooses its item downs steps down."""
        self.step(lambda: self.session.click(*self.design(point), button=3), r'^Menu: ')
        self.wait_menus(1)
        return self.step(lambda: self.keys(*(['Down'] * downs), 'Return'), pattern)

    def double_click(self, point, pattern):
        def act():
            self.session.xdotool('mousemove', *self.design(point))
            time.sleep(0.1)
            self.session.xdotool('click', '--repeat', '2', '--delay', '90', '1')
        return self.step(act, pattern)

    def stored(self):
        data = (self.links / 'groups.txt').read_bytes()
        return data, data[2:].decode('utf-16-le') if data.startswith(b'\xff\xfe') else data.decode('ascii')

    def test_rename_by_keys_menu_and_double_click_and_back(self):
        # The store as the program writes it, so that its bytes can be compared.
        self.start_launcher(groups=[dataclasses.replace(g, tooltips=(True,) * len(g.links)) for g in GROUPS])
        before = (self.links / 'groups.txt').read_bytes()
        self.summon()
        self.session.wait_for_log(r'^All icons shown')
        self.press('Tab', r'^Keyboard on group 1, zzzReg\.lnk$')

        # Shift+F2 on a shortcut: the box over the group's head; typed Chinese goes into it.
        self.press('shift+F2', r'^Renaming group 1$')
        self.type_text('游')
        self.session.save_screenshot('rename-box')
        self.press('Return', r'^Group 1 titled 游$')

        # The shortcut menu's "重命名..." (fourth item): the box holds its name, selected.
        self.link_menu_item(NOTE1_TITLED, 4, r'^Renaming shortcut ')
        self.type_text('My Editor')
        self.press('Return', r'^Shortcut zzzNote1\.lnk named My Editor$')

        # A double-click on the title: the box holds the title; End, one more character, Enter.
        self.double_click(TITLE, r'^Renaming group 1$')
        self.keys('End')
        self.type_text('戏')
        self.press('Return', r'^Group 1 titled 游戏$')
        wait_for(lambda: 'Title=游戏' in self.stored()[1] and 'Name=My Editor' in self.stored()[1], 10,
                 'the names in the store')
        self.session.save_screenshot('renamed-zh')
        data, text = self.stored()
        self.assertTrue(data.startswith(b'\xff\xfe'), 'UTF-16LE with its byte-order mark')
        store = self.session.windows_path(self.links / 'groups.txt')
        self.assertEqual(json.loads(self.session.helper('profile', store, 'Group-0', 'Title')), '游戏')
        self.assertEqual(json.loads(self.session.helper('profile', store, 'Group-0-Link-2', 'Name')), 'My Editor')
        self.assertEqual(self.app.close(), 0)

        # After a restart: the same names for a screen reader, on screen and in the store.
        self.app = self.session.start(**utf8_locale(self.language))
        self.panel = self.session.wait_for_window('Tilebay')
        self.wait_hidden()
        self.click_button()
        self.wait_shown()
        self.session.wait_for_log(r'^All icons shown')
        tree = json.loads(self.session.helper('accessible', 'TMainForm'))
        groups = [child for child in tree['children'] if child['role'] == ROLE_LIST]
        self.assertEqual([g['name'] for g in groups], ['游戏，3 个快捷方式', '第 2 组，2 个快捷方式'])
        self.assertIn('My Editor', [link['name'] for link in groups[0]['children']])
        self.session.save_screenshot('renamed-after-restart')
        self.assertEqual(self.stored()[0], data)

        # The title and the name taken away: the store is the one before the first rename.
        self.double_click(TITLE, r'^Renaming group 1$')
        self.keys('BackSpace')
        self.press('Return', r'^Group 1 has no title now$')
        self.link_menu_item(NOTE1, 5, r'^Shortcut zzzNote1\.lnk shows its target\'s name again$')
        try:
            wait_for(lambda: self.stored()[0] == before, 10, 'the store as it was before the first rename')
        except AssertionError:
            self.assertEqual(self.stored()[1], before.decode('ascii'))
        self.assertEqual(self.app.close(), 0)
        self.assertFalse([l for l in self.session.log_lines() if l['level'] == 'ERR'])


if __name__ == '__main__':
    unittest.main()
