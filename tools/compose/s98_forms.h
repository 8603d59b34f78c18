// The other outer forms an S98 file may take, made from a plain image: gzip, gzip-compressed
// tar with the S98 file as its first member, and the image with its body zlib-compressed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace compose {

bool gzipForm(const std::vector<uint8_t>& image, std::vector<uint8_t>* out);
bool tarGzipForm(const std::vector<uint8_t>& image, const std::string& memberName,
                 std::vector<uint8_t>* out);
// Keeps the bytes before the data offset as they stand (with the inflated size set in the
// header) and follows them with the whole image compressed as one zlib stream. False for an
// image whose header does not hold a data offset inside it.
bool zlibImageForm(const std::vector<uint8_t>& image, std::vector<uint8_t>* out);

}  // namespace compose
