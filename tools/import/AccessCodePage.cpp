/*
 * Maps Windows code page numbers to iconv charset names. It also picks a Jet 3 file's charset in
 * this order: the named one, then the environment variable, then the header's code page when it
 * maps, then CP1252.
 */
#include "tools/import/AccessCodePage.h"

#include <cstdlib>

namespace pellmor::importing::access {

std::string codePageCharset(std::uint16_t codePage)
{
    switch (codePage) {
    case 437: case 737: case 775: case 850: case 852: case 855: case 857: case 860: case 861: case 862: case 863:
    case 864: case 865: case 866: case 869:
        return "IBM" + std::to_string(codePage);
    case 874: case 932: case 936: case 949: case 950: case 1250: case 1251: case 1252: case 1253: case 1254:
    case 1255: case 1256: case 1257: case 1258: case 1361:
        return "CP" + std::to_string(codePage);
    case 10000:
        return "MACINTOSH";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 28591: case 28592: case 28593: case 28594: case 28595: case 28596: case 28597: case 28598: case 28599:
        // An ISO 8859 part number is the code page minus 28590: 28592 gives ISO-8859-2 and 28605
        // gives ISO-8859-15.
        return "ISO-8859-" + std::to_string(codePage - 28590);
    case 28603: case 28605:
        return "ISO-8859-" + std::to_string(codePage - 28590);
    case 65001:
        return "UTF-8";
    default:
        return "";
    }
}

std::string jet3Charset(const std::string& named, std::uint16_t headerCodePage)
{
    if (!named.empty())
        return named;
    // A variable set to an empty string counts as unset.
    if (const char* variable = std::getenv("MDB_JET3_CHARSET"); variable && *variable)
        return variable;
    // A header code page with no mapping, such as 0, falls through to CP1252.
    if (std::string charset = codePageCharset(headerCodePage); !charset.empty())
        return charset;
    return "CP1252";
}

} // namespace pellmor::importing::access
