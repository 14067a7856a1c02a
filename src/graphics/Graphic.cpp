/*
 * Holds pictures in three drawable forms: an opaque 32-bit top-down DIB section (TBitmap) kept
 * selected in its own memory context, a bitmap resource drawn straight from its stored bytes
 * (TResourcePicture), and a premultiplied-alpha DIB section (TAlphaImage) drawn by blending. The
 * DIB sections come from CreateTopDownDib, and TBitmap's loaders end in Adopt, so the bitmap's
 * size, pixel pointer and context change together. A bitmap file is sized from its header and
 * refused before LoadImageW allocates anything for it. TResourcePicture finds where its resource
 * lies in the program file and reads it through a view that it can unmap and map again. It checks
 * the header against the resource's size before any drawing reads the bytes.
 */
#include "graphics/Graphic.h"

#include "foundation/image/PngDecoder.h"
#include "foundation/logging/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using Tessel::Common::ScopedSelectObject;
using Tessel::Common::UniqueBitmap;
using Tessel::Common::UniqueMemoryDc;

namespace {

// The size a bitmap file's header declares: "BM", then an OS/2 core header (16-bit sizes) or a
// Windows info header (32-bit sizes, a negative height for top-down rows). False when the file
// cannot be read or has no such header.
bool ReadBitmapFileSize(const std::wstring& path, long long& width, long long& height) {
    // Only the first 26 bytes are read: the 14-byte file header plus the width and height fields
    // of either kind of info header.
    const Tessel::Common::UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    unsigned char header[26] = {};
    DWORD read = 0;
    // Twenty-two bytes reach the end of a core header's height; an info header's height needs all
    // 26, which is checked below once the header kind is known.
    if (!file || !ReadFile(file.Get(), header, sizeof(header), &read, nullptr) || read < 22 || header[0] != 'B' ||
        header[1] != 'M') {
        return false;
    }
    // Little-endian fields are read byte by byte, so the buffer needs no alignment.
    const auto u16 = [&](int at) { return static_cast<std::uint32_t>(header[at] | header[at + 1] << 8); };
    const auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    const std::uint32_t infoSize = u32(14);
    // A 12-byte header is the OS/2 core header, whose sizes are unsigned 16-bit values.
    if (infoSize == 12) {
        width = u16(18);
        height = u16(20);
        return true;
    }
    // Anything from 40 bytes up is an info header or a later extension that keeps the same first
    // fields.
    if (infoSize < 40 || read < 26) {
        return false;
    }
    // The cast to signed 32 bits turns a top-down height such as 0xFFFFFF00 into -256, which the
    // next line makes positive.
    width = static_cast<std::int32_t>(u32(18));
    height = static_cast<std::int32_t>(u32(22));
    height = height < 0 ? -height : height;
    return true;
}

std::wstring ResourceName(const wchar_t* name) {
    // Integer resource IDs carry no text, so they are shown as "#" followed by the number; for
    // example, 101 gives "#101".
    return IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<std::uintptr_t>(name)) : name;
}

} // namespace

TBitmap::TBitmap(int width, int height, COLORREF fill) {
    SetSize(width, height, fill);
}

void TBitmap::Adopt(UniqueBitmap bitmap, std::uint32_t* pixels, int width, int height) {
    // The old context is ended before the old bitmap is replaced, so that bitmap is no longer
    // selected anywhere when it is let go.
    mDc.Reset();
    mBitmap = std::move(bitmap);
    // A null bitmap, which SetSize passes to empty itself, leaves every field at zero or null
    // whatever else was given.
    mPixels = mBitmap ? pixels : nullptr;
    mWidth = mBitmap ? width : 0;
    mHeight = mBitmap ? height : 0;
    if (mBitmap) {
        // The bitmap is selected once here and left selected; Dc() and StretchDraw draw through
        // this context.
        mDc.Reset(CreateCompatibleDC(nullptr));
        SelectObject(mDc.Get(), mBitmap.Get());
    }
}

void TBitmap::SetSize(int width, int height, COLORREF fill) {
    // The bitmap is emptied first, so a refused size or a failed allocation leaves an empty bitmap
    // rather than the old one.
    Adopt(UniqueBitmap(), nullptr, 0, 0);
    if (width <= 0 || height <= 0) {
        return;
    }
    std::uint32_t* pixels = nullptr;
    UniqueBitmap bitmap(CreateTopDownDib(width, height, &pixels));
    if (!bitmap) {
        return;
    }
    const std::uint32_t value = PixelOf(fill);
    // The count is kept in long long so that width times height cannot overflow int, as with 50000
    // x 50000.
    for (long long i = 0, n = static_cast<long long>(width) * height; i < n; ++i) {
        pixels[i] = value;
    }
    Adopt(std::move(bitmap), pixels, width, height);
}

void TBitmap::SetPixel(int x, int y, COLORREF color) {
    if (mPixels != nullptr && x >= 0 && y >= 0 && x < mWidth && y < mHeight) {
        // Queued GDI drawing is completed first, so that it cannot land on top of this direct
        // write to the DIB's memory.
        GdiFlush();
        mPixels[y * mWidth + x] = PixelOf(color);
    }
}

bool TBitmap::Assign(HBITMAP source) {
    BITMAP description = {};
    if (source == nullptr || GetObjectW(source, sizeof(description), &description) == 0 || description.bmWidth <= 0 ||
        description.bmHeight == 0) {
        return false;
    }
    const int width = description.bmWidth;
    // A bottom-up source has a positive height and a top-down one a negative height; the copy is
    // always top-down.
    const int height = description.bmHeight < 0 ? -description.bmHeight : description.bmHeight;
    std::uint32_t* pixels = nullptr;
    UniqueBitmap bitmap(CreateTopDownDib(width, height, &pixels));
    UniqueMemoryDc target(CreateCompatibleDC(nullptr));
    UniqueMemoryDc from(CreateCompatibleDC(nullptr));
    // Nothing is adopted on failure, so the bitmap keeps its previous picture.
    if (!bitmap || !target || !from) {
        return false;
    }
    {
        // Both selections end at the closing brace, before Adopt selects the new bitmap into its
        // own context, because a bitmap can be selected into only one context at a time.
        ScopedSelectObject selectTarget(target.Get(), bitmap.Get());
        ScopedSelectObject selectSource(from.Get(), source);
        BitBlt(target.Get(), 0, 0, width, height, from.Get(), 0, 0, SRCCOPY);
    }
    // The BitBlt must be complete before anything reads the pixels through mPixels.
    GdiFlush();
    Adopt(std::move(bitmap), pixels, width, height);
    return true;
}

bool TBitmap::LoadFromFile(const std::wstring& path) {
    long long width = 0;
    long long height = 0;
    // The header is checked first, so an oversized picture is refused before LoadImageW allocates
    // memory for it.
    if (!ReadBitmapFileSize(path, width, height)) {
        LOG_ERR("TBitmap::LoadFromFile", L"Not a bitmap file: " << path);
        return false;
    }
    // Using long long keeps width * height exact: 16384 x 16384 passes the test for each side, but
    // its 268,435,456 pixels exceed MaxFilePixels.
    if (width <= 0 || height <= 0 || width > MaxFileSide || height > MaxFileSide || width * height > MaxFilePixels) {
        LOG_ERR("TBitmap::LoadFromFile", L"Picture of " << width << L" x " << height << L" pixels refused, beyond "
                                                        << MaxFileSide << L" pixels a side or " << MaxFilePixels
                                                        << L" in all: " << path);
        return false;
    }
    UniqueBitmap loaded(static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    // The loaded DIB is converted into this bitmap's form by Assign, which leaves the bitmap
    // unchanged if the conversion fails.
    return loaded && Assign(loaded.Get());
}

bool TBitmap::LoadFromResource(HINSTANCE module, const wchar_t* name) {
    UniqueBitmap loaded(static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    return loaded && Assign(loaded.Get());
}

namespace {

// The file a module was loaded from, opened for mapping: null when it cannot be opened or is not
// the file the module's image was made from (the headers and sections differ).
Tessel::Common::UniqueHandle MapModuleFile(HMODULE module) {
    // The module's own headers are read in memory, where e_lfanew leads to the NT headers.
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) {
        return {};
    }
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) {
        return {};
    }
    // These are the bytes from the start of the file to the end of the section table: the DOS
    // header and stub, the NT signature, the file header, the optional header, and then one
    // IMAGE_SECTION_HEADER for each section.
    const std::size_t headers = static_cast<std::size_t>(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
                                nt->FileHeader.SizeOfOptionalHeader +
                                nt->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER);
    std::wstring path(MAX_PATH, L'\0');
    // The buffer grows until the name fits, because a result equal to the buffer size means the
    // name was cut short.
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    Tessel::Common::UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A header stretch beyond 65536 bytes is refused before its buffer is allocated.
    if (!file || headers > 65536) {
        return {};
    }
    std::vector<std::uint8_t> read(headers);
    DWORD got = 0;
    // A short read means the file is smaller than the image's headers, so it cannot be the same
    // file.
    if (!ReadFile(file.Get(), read.data(), static_cast<DWORD>(read.size()), &got, nullptr) || got != read.size()) {
        return {};
    }
    // The file header and the section table as the image has them: the same program file.
    const std::size_t from = static_cast<std::size_t>(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS, FileHeader);
    // This is the start of the section table, so headers - table is the table's size; the table
    // records where each section's raw data lies in the file.
    const std::size_t table = headers - nt->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER);
    if (std::memcmp(read.data() + from, base + from, sizeof(IMAGE_FILE_HEADER)) != 0 ||
        std::memcmp(read.data() + table, base + table, headers - table) != 0) {
        return {};
    }
    // The file handle closes on return, but the mapping object keeps the file open for the views
    // that Bytes makes later.
    return Tessel::Common::UniqueHandle(CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
}

// Where in its module's file the bytes at address lie; false when no section of the file holds
// all size of them.
bool FileOffsetInModule(HMODULE module, const std::uint8_t* address, std::size_t size, std::uint64_t& offset) {
    const auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    // An address below the module base cannot lie in any section.
    if (address < base) {
        return false;
    }
    const std::size_t place = static_cast<std::size_t>(address - base);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        // The second test bounds the first subtraction, so the size test cannot wrap around. For
        // example, with a section at virtual 0x5000 whose raw data starts at file offset 0x4400,
        // an address at base + 0x5120 lies at file offset 0x4520.
        if (place >= section->VirtualAddress && place - section->VirtualAddress <= section->SizeOfRawData &&
            size <= section->SizeOfRawData - (place - section->VirtualAddress)) {
            offset = section->PointerToRawData + (place - section->VirtualAddress);
            return true;
        }
    }
    return false;
}

} // namespace

TResourcePicture::~TResourcePicture() {
    // The view is unmapped here; the mapping handle is closed by its own member.
    Release();
}

void TResourcePicture::Clear() {
    Release();
    mMapping.Reset();
    mInImage = nullptr;
    mSize = 0;
    mViewOffset = 0;
    mShift = 0;
    mBitsOffset = 0;
    mWidth = 0;
    mHeight = 0;
}

void TResourcePicture::Release() {
    if (mView != nullptr) {
        UnmapViewOfFile(mView);
        mView = nullptr;
    }
}

const std::uint8_t* TResourcePicture::Bytes() const {
    // Without a mapping, the bytes are read in place in the loaded module.
    if (!mMapping) {
        return mInImage;
    }
    if (mView == nullptr) {
        // The view starts at mViewOffset, which is aligned to the allocation granularity, and
        // spans mShift + mSize bytes so that it holds the whole resource.
        mView = MapViewOfFile(mMapping.Get(), FILE_MAP_READ, static_cast<DWORD>(mViewOffset >> 32),
                              static_cast<DWORD>(mViewOffset), mShift + mSize);
        if (mView == nullptr) {
            // When the view cannot be made, the module's own copy of the bytes is used, and the
            // next call tries the mapping again.
            return mInImage;
        }
        LOG_DBG("TResourcePicture::Bytes", L"Mapped " << mSize << L" bytes of the program file to draw from");
    }
    return static_cast<const std::uint8_t*>(mView) + mShift;
}

bool TResourcePicture::Load(HINSTANCE module, const wchar_t* name) {
    // Loading starts from an empty picture, so every early return leaves nothing to draw.
    Clear();
    if (module == nullptr) {
        module = GetModuleHandleW(nullptr);
    }
    const HRSRC found = FindResourceW(module, name, RT_BITMAP);
    const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    mInImage = static_cast<const std::uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    mSize = found != nullptr ? SizeofResource(module, found) : 0;
    // A resource this small cannot hold even the info header.
    if (mInImage == nullptr || mSize < sizeof(BITMAPINFOHEADER)) {
        Clear();
        return false;
    }
    // Read through a view of the program file (its image's pages, once touched, would stay for
    // the whole run). A module loaded as data only is read in place.
    std::uint64_t offset = 0;
    // A module handle with either of its two low bits set belongs to a module loaded as a data
    // file, whose bytes are read in place.
    if ((reinterpret_cast<std::uintptr_t>(module) & 3) == 0 && FileOffsetInModule(module, mInImage, mSize, offset)) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        // A file view must start at a multiple of the allocation granularity. With a granularity
        // of 0x10000 and an offset of 0x12345, the view starts at 0x10000 and the resource lies
        // 0x2345 bytes into it.
        mViewOffset = offset / system.dwAllocationGranularity * system.dwAllocationGranularity;
        mShift = static_cast<std::size_t>(offset - mViewOffset);
        // A null mapping, as when the file differs from the image, leaves Bytes reading from the
        // module in place.
        mMapping = MapModuleFile(module);
    }
    // This call maps the view, which stays mapped after Load until Release is called.
    const std::uint8_t* bytes = Bytes();
    BITMAPINFOHEADER header;
    // The header is copied rather than cast, so no alignment is assumed of the resource bytes.
    std::memcpy(&header, bytes, sizeof(header));
    const int bits = header.biBitCount;
    // Only uncompressed pixel data that StretchDIBits can read straight from these bytes is
    // accepted. Each side is bounded by TBitmap::MaxFileSide, and the height may have either sign.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > mSize || header.biCompression != BI_RGB ||
        header.biPlanes != 1 || header.biWidth <= 0 || header.biWidth > TBitmap::MaxFileSide || header.biHeight == 0 ||
        header.biHeight < -TBitmap::MaxFileSide || header.biHeight > TBitmap::MaxFileSide ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        Clear();
        return false;
    }
    // The palette has no entries above 8 bits per pixel. Otherwise it has biClrUsed entries, or
    // the full 2^bits when that field is zero, such as 16 for 4 bits.
    const std::size_t colours = bits > 8 ? 0 : header.biClrUsed != 0 ? header.biClrUsed : std::size_t{1} << bits;
    const std::size_t height =
        header.biHeight < 0 ? -static_cast<std::size_t>(header.biHeight) : static_cast<std::size_t>(header.biHeight);
    // Rows are padded to whole 32-bit words: 33 pixels at 4 bits take 132 bits, which round up to
    // 160 bits, or 20 bytes.
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * bits + 31) / 32 * 4;
    const std::size_t offsetOfBits = header.biSize + colours * sizeof(RGBQUAD);
    // Dividing the remaining bytes by the stride, rather than multiplying the stride by the
    // height, keeps this check from overflowing. The header, the palette and every row must lie
    // inside the resource.
    if (colours > 256 || offsetOfBits > mSize || (mSize - offsetOfBits) / stride < height) {
        Clear();
        return false;
    }
    mBitsOffset = offsetOfBits;
    mWidth = header.biWidth;
    mHeight = static_cast<int>(height);
    return true;
}

void TResourcePicture::StretchDraw(HDC dc, const RECT& dest) const {
    // A picture that was never loaded has a width of zero and draws nothing; otherwise this maps
    // the view again if Release let it go.
    const std::uint8_t* bytes = mWidth > 0 ? Bytes() : nullptr;
    if (bytes == nullptr) {
        return;
    }
    // COLORONCOLOR drops rows and columns when shrinking instead of blending them; the context's
    // own mode is restored afterwards.
    const int previousMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0, mWidth, mHeight,
                  bytes + mBitsOffset, reinterpret_cast<const BITMAPINFO*>(bytes), DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(dc, previousMode);
}

void TBitmap::StretchDraw(HDC dc, const RECT& dest) const {
    if (!mDc) {
        return;
    }
    const int width = dest.right - dest.left;
    const int height = dest.bottom - dest.top;
    // An unscaled draw copies the pixels directly, without changing the stretch mode.
    if (width == mWidth && height == mHeight) {
        BitBlt(dc, dest.left, dest.top, width, height, mDc.Get(), 0, 0, SRCCOPY);
        return;
    }
    const int previousMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, dest.left, dest.top, width, height, mDc.Get(), 0, 0, mWidth, mHeight, SRCCOPY);
    SetStretchBltMode(dc, previousMode);
}

void TAlphaImage::SetSize(int width, int height) {
    // The context is ended before the bitmap, so the bitmap is no longer selected when it is let
    // go.
    mDc.Reset();
    mBitmap.Reset();
    mPixels = nullptr;
    mWidth = mHeight = 0;
    if (width <= 0 || height <= 0) {
        return;
    }
    std::uint32_t* pixels = nullptr;
    UniqueBitmap bitmap(CreateTopDownDib(width, height, &pixels));
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!bitmap || !dc) {
        return;
    }
    // All-zero pixels are fully transparent in premultiplied form.
    std::fill(pixels, pixels + static_cast<std::size_t>(width) * height, 0u);
    // Kept selected for the image's whole life, so drawing it costs one blend.
    SelectObject(dc.Get(), bitmap.Get());
    mBitmap = std::move(bitmap);
    mDc = std::move(dc);
    mPixels = pixels;
    mWidth = width;
    mHeight = height;
}

std::vector<std::uint32_t> IconPixels(HICON icon, int width, int height) {
    if (icon == nullptr || width <= 0 || height <= 0) {
        return {};
    }
    // The icon drawn once on black and once on white: where the two agree the icon is opaque,
    // and their difference gives the transparency of every pixel, whatever kind the icon is.
    TBitmap onBlack(width, height, RGB(0, 0, 0));
    TBitmap onWhite(width, height, RGB(255, 255, 255));
    for (TBitmap* canvas : {&onBlack, &onWhite}) {
        // If either bitmap fails to allocate or fails to take the icon, the result is empty.
        if (canvas->Pixels() == nullptr || !DrawIconEx(canvas->Dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL)) {
            return {};
        }
    }
    // Both drawings must be complete before their pixels are read.
    GdiFlush();
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint32_t> pixels(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t black = onBlack.Pixels()[i];
        const std::uint32_t white = onWhite.Pixels()[i];
        // On black a pixel shows colour x alpha; on white colour x alpha + (1 - alpha) x 255.
        const int diff = static_cast<int>((white >> 8) & 0xFF) - static_cast<int>((black >> 8) & 0xFF);
        // Only the green bytes are compared. An opaque pixel shows the same value on both, so the
        // difference is 0 and alpha is 255. A fully transparent pixel shows 0 on black and 255 on
        // white, so alpha is 0. A half-covered pixel showing 100 on black and 227 on white gives a
        // difference of 127 and an alpha of 128.
        const std::uint32_t alpha = static_cast<std::uint32_t>(255 - std::clamp(diff, 0, 255));
        // The drawing on black already holds colour times alpha, which is the premultiplied form.
        // Capping each channel at alpha keeps the pixel valid for blending when the channels
        // disagree.
        const auto channel = [&](int shift) { return std::min<std::uint32_t>((black >> shift) & 0xFF, alpha); };
        pixels[i] = (alpha << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
    }
    return pixels;
}

bool TAlphaImage::AssignIcon(HICON icon, int width, int height) {
    const std::vector<std::uint32_t> pixels = IconPixels(icon, width, height);
    // An icon that cannot be drawn leaves the image empty.
    if (pixels.empty()) {
        SetSize(0, 0);
        return false;
    }
    SetSize(width, height);
    // The allocation can still fail here, and then the image stays empty.
    if (mPixels == nullptr) {
        return false;
    }
    std::copy(pixels.begin(), pixels.end(), mPixels);
    return true;
}

bool TAlphaImage::Assign(const Tessel::Common::Image::RgbaPicture& picture) {
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    // Exactly four bytes per pixel are required; a mismatch empties the image.
    if (picture.width <= 0 || picture.height <= 0 || picture.pixels.size() != count * 4) {
        SetSize(0, 0);
        return false;
    }
    SetSize(picture.width, picture.height);
    if (mPixels == nullptr) {
        return false;
    }
    // Blending expects every channel already multiplied by the pixel's alpha.
    const std::uint8_t* rgba = picture.pixels.data();
    for (std::size_t i = 0; i < count; ++i, rgba += 4) {
        const std::uint32_t alpha = rgba[3];
        // Each channel is rounded to the nearest value: red 200 at alpha 128 gives (25600 + 127) /
        // 255 = 100.
        const auto scaled = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
        // The result is stored with red in bits 16 to 23 and blue in the lowest byte, which is the
        // DIB's 0xAARRGGBB layout.
        mPixels[i] = (alpha << 24) | (scaled(rgba[0]) << 16) | (scaled(rgba[1]) << 8) | scaled(rgba[2]);
    }
    return true;
}

bool TAlphaImage::LoadFromPng(std::string_view bytes, std::wstring* error) {
    const auto result = Tessel::Common::Image::DecodePng(bytes);
    if (!result.Ok()) {
        SetSize(0, 0);
        if (error != nullptr) {
            *error = result.error;
        }
        return false;
    }
    // Any failure of Assign at this point is reported as a lack of memory.
    if (!Assign(result.picture)) {
        if (error != nullptr) {
            *error = L"no memory for a picture of " + std::to_wstring(result.picture.width) + L" x " +
                     std::to_wstring(result.picture.height) + L" pixels";
        }
        return false;
    }
    return true;
}

bool TAlphaImage::LoadFromResource(HINSTANCE module, const wchar_t* name, std::wstring* error) {
    // Resources stay mapped for as long as their module is loaded; nothing here needs releasing.
    const HRSRC found = FindResourceW(module, name, RT_RCDATA);
    const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        SetSize(0, 0);
        if (error != nullptr) {
            *error = L"no picture resource named " + ResourceName(name);
        }
        return false;
    }
    // The resource's exact size is passed, so the decoder sees only the resource's own bytes.
    return LoadFromPng(std::string_view(static_cast<const char*>(data), SizeofResource(module, found)), error);
}

void TAlphaImage::StretchDraw(HDC dc, const RECT& dest) const {
    if (!mDc) {
        return;
    }
    // A constant alpha of 255 leaves the per-pixel alpha (AC_SRC_ALPHA) alone in deciding
    // coverage, which requires premultiplied pixels.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, mDc.Get(), 0, 0, mWidth,
                  mHeight, blend);
}

HBITMAP CreateTopDownDib(int width, int height, std::uint32_t** pixels) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height stores the rows from the top down, matching the row order of Pixels().
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    *pixels = bitmap ? static_cast<std::uint32_t*>(bits) : nullptr;
    return bitmap;
}
