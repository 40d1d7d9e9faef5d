#pragma once
// The two coders of the e-file: the LZSS compression and the PC1 file cipher. The filing
// service reads the e-file with the same published coders, so both are exact to the bit.
//
// LZSS (12-bit window index, 4-bit length):
//
//   window      4096 bytes, zero at the start; positions wrap modulo 4096; coding starts at 1
//   look-ahead  17 bytes, read into the window before coding starts
//   match       bit 0, 12-bit window position, 4 bits of (length - 2)   lengths 2..17
//   literal     bit 1, the 8-bit byte                                   a match of 0 or 1 byte
//   end         bit 0, 12-bit position 0 (0 is never a match position)
//   bits        packed most significant first; the last byte's unused low bits are 0
//
// Matches are searched in a binary tree of window positions, as the published coder does;
// which match it finds decides the output, so the tree's rules are kept exactly.
//
// PC1 (80-bit key): the key text in 10 bytes (zero padded); a 16-bit keystream word per byte
// from five rounds over the key; each plain byte is folded into every key byte after use, so
// the stream depends on all the text before it. Its state starts afresh for every file.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

std::vector<uint8_t> LzssCompress(std::span<const uint8_t> input);

enum class LzssResult { Ok, Truncated, TooLong };
// Expands until the end code. Truncated: the input ends before it; TooLong: the output would
// pass maxOutput bytes (what it held so far stays in output).
LzssResult LzssExpand(std::span<const uint8_t> input, std::vector<uint8_t>& output, size_t maxOutput);

class Pc1Cipher {
public:
    static constexpr size_t kKeyBytes = 10;
    explicit Pc1Cipher(std::string_view key);

    // In place; one cipher object carries its state from call to call, as one file's stream.
    void Encrypt(std::span<uint8_t> bytes);
    void Decrypt(std::span<uint8_t> bytes);

private:
    // The key as five big-endian words (k[2j] * 256 + k[2j+1]): folding a byte p into every key
    // byte is then one XOR of (p * 257) per word.
    struct State {
        std::array<uint16_t, 5> key{};
        uint16_t s = 0;
        uint16_t x2 = 0;
    };
    static uint16_t Keystream(State& state);

    State state_;
};

// The e-file's body from a return file's bytes: compressed, then enciphered under key.
std::vector<uint8_t> EncodeEFile(std::span<const uint8_t> returnBytes, std::string_view key);

inline constexpr size_t kMaxExpandedEFile = 256u << 20;

// Back again. False, with the reason, for a body that does not decode.
bool DecodeEFile(std::span<const uint8_t> efileBytes, std::string_view key, std::vector<uint8_t>& returnBytes,
                 std::string& error, size_t maxOutput = kMaxExpandedEFile);

}  // namespace tolvar
