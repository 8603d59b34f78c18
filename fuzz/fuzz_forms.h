// The outer forms a fuzz target may wrap its input in before handing it to the loader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

enum class FuzzForm { asIs, gzip, tarGzip, zlibImage };
constexpr int kFuzzForms = 4;

// The file that holds `payload` in the given form. For zlibImage the payload is the image: its
// first 28 bytes are the header (inflatedSize set to the image's length when it holds 0), and
// the image is stored compressed from its dataOffset on, or from offset 28 when the offset lies
// outside it. A payload shorter than the header is given as it is.
Bytes wrapInForm(FuzzForm form, const uint8_t* payload, size_t size);
