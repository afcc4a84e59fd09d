// The bytes of a file attached to an Access row (an attachment column), as
// Access keeps them in the FileData column of its hidden table: a flag (4
// bytes: 1 when deflated with zlib, 0 when stored as it is), the length of
// what follows once inflated (4 bytes), then that: the length of a header
// (4 bytes), 4 bytes, the length of the file's extension in characters with
// its NUL (4 bytes), the extension in UTF-16, and from the header's end the
// file's own bytes. test_data.txt of complexDataTestV2007.accdb is
//   01000000 3a000000 785e…                   deflated, 58 bytes inflated:
//   14000000 01000000 04000000 "t\0x\0t\0\0\0" "this is some test data for attachment."
#pragma once

#include <string>
#include <string_view>

namespace pellmor::importing::access {

// The file's bytes. Throws std::runtime_error naming what is wrong.
std::string attachedFile(std::string_view stored);

} // namespace pellmor::importing::access
