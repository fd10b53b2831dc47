/*
 * Picks the code page from the settings and converts text through iconv in two ways:
 * CodePageToUtf8 replaces what it cannot convert and goes on, while ConvertStrict gives up on the
 * whole text.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Platform.h"

namespace platform {

int SystemCodePage()
{
    const std::string value = Services().Settings->ReadString("CodePage");
    const int page = value.empty() ? 0 : std::atoi(value.c_str());
    return page == 932 ? 932 : 1252;
}

std::string CodePageToUtf8(const std::string& text)
{
    const char* from = SystemCodePage() == 932 ? "CP932" : "CP1252";
    iconv_t cd = ::iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text;
    std::string out;
    // A UTF-8 character takes at most four bytes, so four per input byte leave room for the
    // result.
    out.resize(text.size() * 4 + 4);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // On failure iconv has already moved the pointers past what it converted, so the loop
        // replaces one byte and resumes there. A lone lead byte ending a 932 text becomes one "?".
        if (::iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG || outLeft == 0)
            break;
        // A byte the code page does not define.
        ++in;
        --inLeft;
        *outPtr++ = '?';
        --outLeft;
    }
    ::iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

bool IsLeadByte(int codePage, uint8_t byte)
{
    return codePage == 932 && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

std::string ConvertStrict(const char* from, const char* to, const std::string& text)
{
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out(text.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    // Input must also be used up.
    const bool ok = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    ::iconv_close(cd);
    if (!ok)
        return {};
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace platform
