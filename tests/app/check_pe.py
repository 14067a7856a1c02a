#!/usr/bin/env python3
"""Checks the hardening of the built program from its PE header: a 64-bit image that can be
placed anywhere (relocations kept, dynamic base, high-entropy addresses), never runs code in data
pages (NX), asks for no more rights than its user has (asInvoker in its manifest), and starts on
Windows 7 SP1 without further updates: every function it imports from KERNEL32 is one that
system has (the loader refuses an image that imports one it lacks, before the program runs)."""
import struct
import sys

DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT = 0x0040, 0x0020, 0x0100
RELOCS_STRIPPED = 0x0001
BASE_RELOCATION_DIRECTORY = 5
IMPORT_DIRECTORY = 1

# The KERNEL32 functions the program imports, each checked to be in KERNEL32 of Windows 7 SP1 as
# it ships. A function not in this set fails the check until it is known to be there: the DLL
# directory functions (SetDefaultDllDirectories, AddDllDirectory, RemoveDllDirectory) came with
# the update KB2533623 only, and Windows 8 added others (GetSystemTimePreciseAsFileTime,
# CreateFile2, ...); such a function must be looked up while the program runs.
WINDOWS_7_KERNEL32 = {
    'AddVectoredExceptionHandler', 'AttachConsole', '__C_specific_handler', 'CloseHandle', 'CompareStringOrdinal',
    'CompareStringW', 'CreateDirectoryW', 'CreateEventA', 'CreateFileMappingW', 'CreateFileW', 'CreateMutexW',
    'CreateSemaphoreA', 'DeleteCriticalSection', 'DeleteFileW', 'DuplicateHandle', 'EnterCriticalSection',
    'ExpandEnvironmentStringsW', 'FileTimeToSystemTime', 'FindClose', 'FindFirstFileW', 'FindNextFileW',
    'FindResourceW', 'FlushFileBuffers', 'FormatMessageA', 'GetACP', 'GetCommandLineW', 'GetCurrentDirectoryW',
    'GetCurrentProcess', 'GetCurrentProcessId', 'GetCurrentThread', 'GetCurrentThreadId', 'GetFileAttributesExW',
    'GetFileAttributesW', 'GetFileInformationByHandle', 'GetFileSizeEx', 'GetFinalPathNameByHandleW', 'GetFullPathNameW', 'GetHandleInformation', 'GetLastError', 'GetLocaleInfoW',
    'GetLocalTime', 'GetModuleFileNameW', 'GetModuleHandleA', 'GetModuleHandleW', 'GetPrivateProfileStringW',
    'GetProcAddress', 'GetProcessAffinityMask', 'GetProcessTimes', 'GetStartupInfoA', 'GetStdHandle',
    'GetSystemDirectoryW', 'GetSystemInfo', 'GetSystemTimeAdjustment', 'GetSystemTimeAsFileTime', 'GetTempFileNameW',
    'GetTempPathW', 'GetThreadContext', 'GetThreadPriority', 'GetThreadTimes', 'GetTickCount64', 'GetVersionExW',
    'GetWindowsDirectoryW', 'GlobalAlloc', 'GlobalFree', 'GlobalLock', 'GlobalSize', 'GlobalUnlock',
    'InitializeCriticalSection', 'IsDBCSLeadByteEx', 'IsDebuggerPresent', 'LeaveCriticalSection', 'LoadLibraryExW',
    'LoadLibraryW', 'LoadResource', 'LocalFree', 'LockResource', 'lstrcpynW', 'MapViewOfFile', 'MoveFileExW', 'MulDiv',
    'MultiByteToWideChar', 'OpenProcess', 'OutputDebugStringA', 'QueryPerformanceCounter', 'QueryPerformanceFrequency',
    'RaiseException', 'ReadFile', 'ReleaseSemaphore', 'RemoveDirectoryW', 'RemoveVectoredExceptionHandler',
    'ResetEvent', 'ResumeThread', 'RtlCaptureContext', 'RtlLookupFunctionEntry', 'RtlUnwindEx', 'RtlVirtualUnwind',
    'SetDllDirectoryW', 'SetEvent', 'SetFileAttributesW', 'SetLastError', 'SetProcessAffinityMask', 'SetSystemTime',
    'SetThreadContext', 'SetThreadPriority', 'SetUnhandledExceptionFilter', 'SizeofResource', 'Sleep', 'SuspendThread',
    'TlsAlloc', 'TlsGetValue', 'TlsSetValue', 'TryEnterCriticalSection', 'UnmapViewOfFile', 'VirtualProtect',
    'VirtualQuery', 'WaitForMultipleObjects', 'WaitForSingleObject', 'WideCharToMultiByte', 'WriteFile',
}


def imports(data, pe):
    """The functions the image imports, by DLL (upper case): {'KERNEL32.DLL': ['CloseHandle', ...]}."""
    sections = []
    count = struct.unpack_from('<H', data, pe + 6)[0]
    table = pe + 24 + struct.unpack_from('<H', data, pe + 20)[0]
    for i in range(count):
        size, address, raw_size, raw = struct.unpack_from('<IIII', data, table + 40 * i + 8)
        sections.append((address, max(size, raw_size), raw))

    def at(rva):
        for address, size, raw in sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f'no section holds {rva:#x}')

    def text(offset):
        return data[offset:data.index(b'\0', offset)].decode('ascii')

    found = {}
    directory = struct.unpack_from('<I', data, pe + 24 + 112 + 8 * IMPORT_DIRECTORY)[0]
    descriptor = at(directory) if directory else None
    while descriptor is not None:
        lookup, _, _, name, first = struct.unpack_from('<IIIII', data, descriptor)
        if name == 0:
            break
        functions = found.setdefault(text(at(name)).upper(), [])
        thunk = at(lookup or first)
        while (entry := struct.unpack_from('<Q', data, thunk)[0]) != 0:
            functions.append(f'#{entry & 0xFFFF}' if entry >> 63 else text(at(entry & 0x7FFFFFFF) + 2))
            thunk += 8
        descriptor += 20
    return found


def check(path):
    data = open(path, 'rb').read()
    problems = []
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        return [f'{path} is not a PE image']
    characteristics = struct.unpack_from('<H', data, pe + 22)[0]
    optional = pe + 24
    if struct.unpack_from('<H', data, optional)[0] != 0x20B:
        problems.append('not a 64-bit (PE32+) image')
    dll_characteristics = struct.unpack_from('<H', data, optional + 70)[0]
    for flag, name in ((DYNAMIC_BASE, 'DYNAMIC_BASE'), (HIGH_ENTROPY_VA, 'HIGH_ENTROPY_VA'), (NX_COMPAT, 'NX_COMPAT')):
        if not dll_characteristics & flag:
            problems.append(f'{name} is not set')
    if characteristics & RELOCS_STRIPPED:
        problems.append('relocations are stripped, so the image cannot move')
    relocations_size = struct.unpack_from('<I', data, optional + 112 + 8 * BASE_RELOCATION_DIRECTORY + 4)[0]
    if relocations_size == 0:
        problems.append('the image has no base relocations')
    if b'level="asInvoker"' not in data:
        problems.append('the manifest does not ask for asInvoker')
    imported = imports(data, pe)
    if not imported.get('KERNEL32.DLL'):
        problems.append('no imports of KERNEL32.dll found: the import table was not read')
    for function in imported.get('KERNEL32.DLL', []):
        if function not in WINDOWS_7_KERNEL32:
            problems.append(f'imports {function} from KERNEL32, which Windows 7 SP1 may not have: look it up instead')
    for dll in imported:
        if dll.startswith('API-MS-WIN-') or dll.startswith('EXT-MS-WIN-'):
            problems.append(f'imports from {dll}, an API set Windows 7 does not have')
    return problems


if __name__ == '__main__':
    problems = check(sys.argv[1])
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)
