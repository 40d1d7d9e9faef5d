/*
 * LZSS-compresses a return and then PC1-enciphers it, and reverses the two steps for reading. The
 * encoder fills a window and a binary tree of window positions, then writes literals and matches
 * through BitWriter. The expander rebuilds the same window from the bit stream through BitReader.
 * Pc1Cipher keeps a key state that each byte changes, so one object must see a file's bytes in
 * order from its start. DecodeEFile clears its output on failure, so a caller never gets a partial
 * return.
 */
#include "efile/EFileCoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace tolvar {

namespace {

constexpr int kIndexBits = 12;
constexpr int kLengthBits = 4;
constexpr int kWindowSize = 1 << kIndexBits;
constexpr int kBreakEven = 1;                                       // (1 + 12 + 4) / 9
constexpr int kLookAhead = (1 << kLengthBits) + kBreakEven;          // 17
constexpr int kTreeRoot = kWindowSize;
// Zero means "no node" in the tree arrays, so window position 0 can never be a node; that is why
// it can also serve as the end code.
constexpr int kUnused = 0;
constexpr int kEndOfStream = 0;

// For example, position 4097 wraps to 1. Callers pass only non-negative positions.
constexpr int Wrap(int position) { return position & (kWindowSize - 1); }

// Bits out, most significant first, through a 64-bit accumulator.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Put(uint32_t value, int count) {
        // Only the low count bits of value are kept. Bits above filled_ in rack_ are stale but are
        // never read.
        rack_ = (rack_ << count) | (value & ((1u << count) - 1));
        filled_ += count;
        while (filled_ >= 8) {
            filled_ -= 8;
            // Writes the oldest 8 of the filled bits. At most 7 bits stay behind between calls.
            out_.push_back(static_cast<uint8_t>(rack_ >> filled_));
        }
    }
    void Finish() {
        // The last partial byte is padded with zero low bits. For empty input, Run's 13-bit end
        // code gives exactly two zero bytes.
        if (filled_ > 0) out_.push_back(static_cast<uint8_t>(rack_ << (8 - filled_)));
        filled_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t rack_ = 0;
    int filled_ = 0;
};

// The window with its first look-ahead bytes mirrored after its end, so that a comparison of
// 17 bytes from any position reads straight on; and the match tree over window positions.
class LzssEncoder {
public:
    // The arrays start zeroed, matching the expander's zeroed window. The zero parent also marks
    // every position as outside the tree.
    explicit LzssEncoder(std::span<const uint8_t> input) : input_(input) {
        std::memset(window_, 0, sizeof window_);
        std::memset(parent_, 0, sizeof parent_);
        std::memset(smaller_, 0, sizeof smaller_);
        std::memset(larger_, 0, sizeof larger_);
    }

    std::vector<uint8_t> Run() {
        std::vector<uint8_t> out;
        out.reserve(input_.size() / 2 + 16);
        BitWriter bits(out);
        // Coding starts at position 1, as the expander's does, because 0 cannot be a tree node.
        int current = 1;
        int ahead = 0;
        while (ahead < kLookAhead && next_ < input_.size()) Store(current + ahead++, input_[next_++]);
        // Only position 1 goes into the tree and no match is searched, so the first byte is always
        // written as a literal.
        InitTree(current);
        int matchLength = 0;
        int matchPosition = 0;
        while (ahead > 0) {
            // Near the end of input, a match could reach past the bytes that are left, into stale
            // window bytes, so it is cut to ahead.
            if (matchLength > ahead) matchLength = ahead;
            int replace;
            // A match of 0 or 1 byte would cost 17 bits for at most one byte, while a literal
            // costs 9.
            if (matchLength <= kBreakEven) {
                replace = 1;
                bits.Put(0x100u | window_[current], 9);
            } else {
                // For a length of 17 the field holds 15. The top bit comes out 0 because the
                // position is below 4096.
                bits.Put((static_cast<uint32_t>(matchPosition) << kLengthBits) |
                             static_cast<uint32_t>(matchLength - (kBreakEven + 1)),
                         1 + kIndexBits + kLengthBits);
                replace = matchLength;
            }
            // For each coded byte, the slot 17 ahead of current holds the oldest string. It leaves
            // the tree before a new input byte overwrites it. Once input runs out, ahead shrinks
            // instead. The match from the last AddString is the one used for the next code.
            for (int i = 0; i < replace; ++i) {
                const int incoming = Wrap(current + kLookAhead);
                DeleteString(incoming);
                if (next_ < input_.size()) Store(incoming, input_[next_++]);
                else --ahead;
                current = Wrap(current + 1);
                if (ahead) matchLength = AddString(current, matchPosition);
            }
        }
        bits.Put(kEndOfStream, 1 + kIndexBits);
        bits.Finish();
        return out;
    }

private:
    void Store(int position, uint8_t byte) {
        window_[position] = byte;
        // Positions 0 to 16 are copied after the window's end, so a 17-byte compare from position
        // 4095 reads on without wrapping.
        if (position < kLookAhead) window_[kWindowSize + position] = byte;
    }

    void InitTree(int r) {
        // The root's larger child is the only entry to the tree, and AddString starts its search
        // there.
        larger_[kTreeRoot] = static_cast<int16_t>(r);
        parent_[r] = kTreeRoot;
        larger_[r] = kUnused;
        smaller_[r] = kUnused;
    }

    void ContractNode(int oldNode, int newNode) {
        // Splices out a node with at most one child, and that child takes its place under up.
        const int up = parent_[oldNode];
        parent_[newNode] = static_cast<int16_t>(up);
        if (larger_[up] == oldNode) larger_[up] = static_cast<int16_t>(newNode);
        else smaller_[up] = static_cast<int16_t>(newNode);
        parent_[oldNode] = kUnused;
    }

    void ReplaceNode(int oldNode, int newNode) {
        // newNode takes over oldNode's parent link and both children, and oldNode is marked as
        // outside the tree.
        const int up = parent_[oldNode];
        if (smaller_[up] == oldNode) smaller_[up] = static_cast<int16_t>(newNode);
        else larger_[up] = static_cast<int16_t>(newNode);
        parent_[newNode] = parent_[oldNode];
        smaller_[newNode] = smaller_[oldNode];
        larger_[newNode] = larger_[oldNode];
        parent_[smaller_[newNode]] = static_cast<int16_t>(newNode);
        parent_[larger_[newNode]] = static_cast<int16_t>(newNode);
        parent_[oldNode] = kUnused;
    }

    int FindNextNode(int node) const {
        // Returns the largest node of the smaller subtree, which is the next string below node in
        // tree order and has no larger child.
        int next = smaller_[node];
        while (larger_[next] != kUnused) next = larger_[next];
        return next;
    }

    void DeleteString(int p) {
        // Positions never inserted, including 0, are skipped.
        if (parent_[p] == kUnused) return;
        if (larger_[p] == kUnused) {
            ContractNode(p, smaller_[p]);
        } else if (smaller_[p] == kUnused) {
            ContractNode(p, larger_[p]);
        } else {
            // With two children, the next smaller node is unlinked first; it has at most one
            // child, so that step contracts it. It then takes p's place.
            const int replacement = FindNextNode(p);
            DeleteString(replacement);
            ReplaceNode(p, replacement);
        }
    }

    // How many of the 17 bytes at a and b agree, and the sign of the first difference.
    int Compare(int a, int b, int& delta) const {
        const uint8_t* pa = window_ + a;
        const uint8_t* pb = window_ + b;
        // On big-endian machines the byte loop does the work and returns before the word path.
        if constexpr (std::endian::native != std::endian::little) {
            for (int i = 0; i < kLookAhead; ++i) {
                delta = pa[i] - pb[i];
                if (delta != 0) return i;
            }
            return kLookAhead;
        }
        for (int at = 0; at < 16; at += 8) {
            uint64_t wa;
            uint64_t wb;
            std::memcpy(&wa, pa + at, 8);
            std::memcpy(&wb, pb + at, 8);
            if (const uint64_t diff = wa ^ wb) {
                // memcpy loads byte 0 into the low bits. A first difference at byte 3 therefore
                // sets a lowest bit among bits 24 to 31, and countr_zero gives 24 to 31, which
                // shifted by 3 is 3.
                const int i = at + (std::countr_zero(diff) >> 3);  // little-endian: lowest byte first
                delta = pa[i] - pb[i];
                return i;
            }
        }
        delta = pa[16] - pb[16];
        return delta != 0 ? 16 : 17;
    }

    int AddString(int newNode, int& matchPosition) {
        // Position 0 stays out of the tree. Returning 0 makes the next code a literal.
        if (newNode == kEndOfStream) return 0;
        int test = larger_[kTreeRoot];
        int matchLength = 0;
        for (;;) {
            int delta = 0;
            const int i = Compare(newNode, test, delta);
            // With >=, a tie goes to the later node on the search path.
            if (i >= matchLength) {
                matchLength = i;
                matchPosition = test;
                if (matchLength >= kLookAhead) {
                    // An equal 17-byte string needs only one node, so the new position replaces
                    // the old one in the tree.
                    ReplaceNode(test, newNode);
                    return matchLength;
                }
            }
            // delta is 0 only for a full 17-byte match, and that case has already returned, so
            // equal strings never go down the larger side.
            int16_t* child = delta >= 0 ? &larger_[test] : &smaller_[test];
            if (*child == kUnused) {
                *child = static_cast<int16_t>(newNode);
                parent_[newNode] = static_cast<int16_t>(test);
                larger_[newNode] = kUnused;
                smaller_[newNode] = kUnused;
                return matchLength;
            }
            test = *child;
        }
    }

    std::span<const uint8_t> input_;
    size_t next_ = 0;
    uint8_t window_[kWindowSize + kLookAhead];
    // One slot more than the window, so index 4096 can serve as the tree root.
    int16_t parent_[kWindowSize + 1];
    int16_t smaller_[kWindowSize + 1];
    int16_t larger_[kWindowSize + 1];
};

class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> in) : in_(in) {}
    // False when the input has fewer bits left.
    bool Get(int count, uint32_t& value) {
        // A count of up to 13 bits needs at most two more bytes. rack_ never holds more than 20
        // live bits.
        while (filled_ < count) {
            if (next_ >= in_.size()) return false;
            rack_ = (rack_ << 8) | in_[next_++];
            filled_ += 8;
        }
        filled_ -= count;
        value = static_cast<uint32_t>(rack_ >> filled_) & ((1u << count) - 1);
        return true;
    }

private:
    std::span<const uint8_t> in_;
    size_t next_ = 0;
    uint64_t rack_ = 0;
    int filled_ = 0;
};

}  // namespace

std::vector<uint8_t> LzssCompress(std::span<const uint8_t> input) {
    // The encoder's arrays are some 28 KB: kept off the stack.
    auto encoder = std::make_unique<LzssEncoder>(input);
    return encoder->Run();
}

LzssResult LzssExpand(std::span<const uint8_t> input, std::vector<uint8_t>& output, size_t maxOutput) {
    // Zeroed at the start and written from position 1, as the encoder's window is.
    uint8_t window[kWindowSize] = {};
    int current = 1;
    BitReader bits(input);
    for (;;) {
        uint32_t flag = 0;
        if (!bits.Get(1, flag)) return LzssResult::Truncated;
        if (flag) {
            uint32_t byte = 0;
            if (!bits.Get(8, byte)) return LzssResult::Truncated;
            // The limit is checked before each byte is added, so output never passes maxOutput.
            if (output.size() >= maxOutput) return LzssResult::TooLong;
            output.push_back(static_cast<uint8_t>(byte));
            window[current] = static_cast<uint8_t>(byte);
            current = Wrap(current + 1);
            continue;
        }
        uint32_t position = 0;
        if (!bits.Get(kIndexBits, position)) return LzssResult::Truncated;
        // Padding bits after the end code are left unread.
        if (position == kEndOfStream) return LzssResult::Ok;
        uint32_t length = 0;
        if (!bits.Get(kLengthBits, length)) return LzssResult::Truncated;
        // A length field of 0 gives 2 bytes, and 15 gives 17.
        const int count = static_cast<int>(length) + kBreakEven + 1;
        if (output.size() + static_cast<size_t>(count) > maxOutput) return LzssResult::TooLong;
        for (int i = 0; i < count; ++i) {
            // Bytes are copied one at a time, so a match may overlap what it writes. With position
            // = current - 1 and count 5, the last byte is repeated five times.
            const uint8_t c = window[Wrap(static_cast<int>(position) + i)];
            output.push_back(c);
            window[current] = c;
            current = Wrap(current + 1);
        }
    }
}

Pc1Cipher::Pc1Cipher(std::string_view key) {
    std::array<uint8_t, kKeyBytes> bytes{};
    // Key text beyond 10 bytes is dropped and shorter text is zero-padded. For example, "AB" gives
    // key[0] = 0x4142 and the other four words 0.
    std::copy_n(key.begin(), std::min(key.size(), kKeyBytes), bytes.begin());
    for (size_t j = 0; j < 5; ++j) state_.key[j] = static_cast<uint16_t>((bytes[2 * j] << 8) | bytes[2 * j + 1]);
}

// Five rounds of the published step, one per key word; round n starts from the key word
// (n = 0) or the previous round's a XOR the key word. The step moves values between four
// registers (d = x2 + n, a = x0[n], c = 0x015A, b = 0x4E35, with two swaps through s); written
// out it is the sums below. Its two zero tests change nothing: a zero register multiplies to
// zero, and the second one tests the constant 0x015A.
uint16_t Pc1Cipher::Keystream(State& st) {
    constexpr unsigned b = 0x4E35;
    constexpr unsigned c0 = 0x015A;
    unsigned s = st.s;
    unsigned x2 = st.x2;
    unsigned word = 0;
    unsigned start = st.key[0];
    for (unsigned n = 0; n < 5; ++n) {
        const unsigned d = ((x2 + n) * b + c0 * start + s) & 0xFFFF;
        // The next round's d adds this round's c0 * start. After the last round, s and x2 go into
        // the next byte's call.
        s = (c0 * start) & 0xFFFF;
        const unsigned a = (start * b + 1) & 0xFFFF;
        x2 = d;
        word ^= a ^ d;
        if (n < 4) start = a ^ st.key[n + 1];
    }
    st.s = static_cast<uint16_t>(s);
    st.x2 = static_cast<uint16_t>(x2);
    return static_cast<uint16_t>(word);
}

void Pc1Cipher::Encrypt(std::span<uint8_t> bytes) {
    State st = state_;  // in registers for the loop, not behind the byte pointer
    for (uint8_t& byte : bytes) {
        const uint16_t w = Keystream(st);
        const uint8_t plain = byte;
        const uint16_t fold = static_cast<uint16_t>(plain * 0x0101);
        // The fold uses the plain byte and comes after the keystream word, in the same order in
        // both directions. This is why Decrypt recovers plain before folding. For plain 0x41,
        // every word is XORed with 0x4141.
        for (uint16_t& k : st.key) k ^= fold;
        byte = static_cast<uint8_t>(plain ^ (w >> 8) ^ (w & 0xFF));
    }
    state_ = st;
}

void Pc1Cipher::Decrypt(std::span<uint8_t> bytes) {
    State st = state_;
    for (uint8_t& byte : bytes) {
        const uint16_t w = Keystream(st);
        const uint8_t plain = static_cast<uint8_t>(byte ^ (w >> 8) ^ (w & 0xFF));
        const uint16_t fold = static_cast<uint16_t>(plain * 0x0101);
        for (uint16_t& k : st.key) k ^= fold;
        byte = plain;
    }
    state_ = st;
}

std::vector<uint8_t> EncodeEFile(std::span<const uint8_t> returnBytes, std::string_view key) {
    std::vector<uint8_t> body = LzssCompress(returnBytes);
    Pc1Cipher(key).Encrypt(body);
    return body;
}

bool DecodeEFile(std::span<const uint8_t> efileBytes, std::string_view key, std::vector<uint8_t>& returnBytes,
                 std::string& error, size_t maxOutput) {
    // A copy is made because Decrypt works in place and the input is const.
    std::vector<uint8_t> body(efileBytes.begin(), efileBytes.end());
    Pc1Cipher(key).Decrypt(body);
    returnBytes.clear();
    switch (LzssExpand(body, returnBytes, maxOutput)) {
        case LzssResult::Ok: return true;
        case LzssResult::Truncated: error = "the e-file ends before its end code (damaged, or another key)"; break;
        case LzssResult::TooLong: error = "the e-file expands beyond any return's size (damaged, or another key)"; break;
    }
    // LzssExpand leaves partial output in place on failure, so it is discarded here.
    returnBytes.clear();
    return false;
}

}  // namespace tolvar
