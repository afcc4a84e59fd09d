// The first page of an Access database file, read without libmdb: which
// engine wrote the file, its page size, the code page of its text and whether
// a database password is set. It is read before libmdb sees the file, so
// that a file that is no database, is cut off or is locked by a password is
// refused with its reason rather than shown as a database without tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pellmor::importing::access {

enum class Engine { Jet3, Jet4, Ace };

struct AccessHeader {
    Engine engine = Engine::Jet4;
    std::string format;          // "Jet 3", "Jet 4", "ACE 12", "ACE 14" …
    std::size_t pageSize = 4096; // Jet 3: 2048
    std::uint16_t codePage = 0;  // the Windows code page the header names
    bool passwordSet = false;
};

// Whether the bytes begin as an Access database does: a header page type,
// then "Standard Jet DB" or "Standard ACE DB".
bool hasAccessSignature(std::string_view firstBytes);

// Decodes the header page (the first 2048 bytes or more). Throws ImportError
// without a file name when the bytes are no Access header.
AccessHeader decodeAccessHeader(std::string_view firstPage);

// Reads and decodes the header of the file and checks that the file is whole
// pages long. Throws ImportError naming the file: missing, a folder, empty,
// unreadable, no Access file, cut off, or protected by a password.
AccessHeader readAccessHeader(const std::filesystem::path& file);

} // namespace pellmor::importing::access
