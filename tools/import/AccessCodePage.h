// The character set of an Access file's text, as iconv names it. Jet 4 and
// ACE files keep text in UTF-16 (some of it "compressed" to one byte per
// character, see AccessText.h). Jet 3 files (Access 97) keep it in the ANSI
// code page of the Windows that wrote them; the header names a code page, but
// not always the right one: charsetGBK.mdb among the fixtures declares
// Windows-1252 and holds GBK text. Guessing from the bytes is no way out: the
// German "Müller" in Windows-1252 (4d fc 6c 6c 65 72) is valid GBK as well.
// So the header's word holds unless the user names the code page.
#pragma once

#include <cstdint>
#include <string>

namespace pellmor::importing::access {

// The iconv name of a Windows code page ("CP1250" for 1250, "CP936" for 936),
// empty for code pages this import does not map.
std::string codePageCharset(std::uint16_t codePage);

// The character set of a Jet 3 file's text: the one the user names (an
// option, else the variable MDB_JET3_CHARSET that mdbtools' own programs
// read), else the header's code page, else Windows-1252.
std::string jet3Charset(const std::string& named, std::uint16_t headerCodePage);

} // namespace pellmor::importing::access
