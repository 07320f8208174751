// What the export asks of the operating system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Keeps the standard streams open (a closed one reads as ended or fails to write) and makes
// a write to a reader that went away fail instead of ending the process.
void start_up();
// Opens an existing file for reading; -1 when it is missing, unreadable, or holds no bytes
// of its own (a directory, a named pipe, a socket).
int open_for_reading(const char* path);
void close_file(int fd);
// Reads up to size bytes; 0 at the end of the file or on an error.
std::size_t read_some(int fd, char* bytes, std::size_t size);
// Writes the bytes to standard error, as much as it takes.
void write_error(std::string_view bytes);
// Appends the UTF-8 of GBK (code page 936) bytes, U+FFFD in place of every byte that does
// not belong to a character, and returns how many bytes were replaced so.
std::size_t gbk_to_utf8(std::string_view gbk, std::string& utf8);
