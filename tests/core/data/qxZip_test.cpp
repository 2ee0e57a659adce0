/*
 * Packs text and bytes in memory, unpacks them again, and checks that the output matches or that
 * the right error comes back. The buffer tests separate two sizes a caller passes: a limit the
 * output may not exceed, and an expected size that is only a hint. The archive tests build zip
 * files field by field, so a CRC, a flag or a size marker can be set to what a case needs, then
 * check which members are read and which reason a refusal gives.
 */
#include "core/data/qxZip.h"

#include <gtest/gtest.h>

#include <zlib.h>

TEST(qxZip, StringsSurviveTheRoundTrip) {
    std::string big;
    // Here i ends near 166,000, so i * 7919 stays around 1.3 billion and fits an int. A text much
    // above 5 MiB would overflow it.
    for (int i = 0; big.size() < 3 * 1024 * 1024; ++i) big += "Строка " + std::to_string(i * 7919 % 100003) + ";";
    std::string binary;
    // Taking the top byte of a wrapping 32-bit product gives bytes with little repetition, zeros
    // among them, and 70000 of them pass the 65535 mark.
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 2654435761u) >> 24);
    for (const std::string& s : {std::string(), std::string("a"), std::string("Привет"), big, binary}) {
        std::string packed = CompressString(s);
        // The limit equals the length exactly, so output that just fills it must pass, including
        // the empty string with a limit of 0.
        EXPECT_EQ(DecompressString(packed, s.size()), s) << s.size();
    }
    EXPECT_LT(CompressString(big).size(), big.size() / 3);
}

TEST(qxZip, CompressesAtTheBestLevel) {
    std::string text(10000, 'x');
    std::string packed = CompressString(text);
    ASSERT_GE(packed.size(), 2u);
    // 0x78 stands for deflate with a 32 KiB window. zlib follows it with 0xDA for levels 7 to 9
    // and 0x9C for its default, so the second byte shows a lost level setting.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0xDA); // header of level 9

    std::vector<std::uint8_t> fast, out;
    CompressBuffer(text.data(), text.size(), fast, TZCompressionLevel::zcNone);
    // Without compression the stream holds the text plus zlib's header, block headers and
    // checksum, so it must be longer than its input.
    EXPECT_GT(fast.size(), text.size());
    // The expected size of 5 is far below the real 10000, so the output has to grow past the hint
    // while staying within the limit.
    DecompressBuffer(fast.data(), fast.size(), out, text.size(), 5);
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
}

TEST(qxZip, DamagedDataRaisesDecompressionError) {
    std::string packed = CompressString("Некоторый текст, который сжимается и повторяется, повторяется, повторяется");
    std::string damaged = packed;
    // A zero first byte breaks the zlib header check, so inflating fails at once with
    // Z_DATA_ERROR.
    damaged[0] = '\0';
    try {
        DecompressString(damaged, 1 << 20);
        FAIL() << "no error";
    } catch (const EZDecompressionError& e) {
        EXPECT_EQ(e.Code, Z_DATA_ERROR);
        EXPECT_STREQ(e.what(), zError(Z_DATA_ERROR));
    }
    // Half a stream may hold valid data, but its end never arrives. That has to be an error, not a
    // short result.
    std::string cut = packed.substr(0, packed.size() / 2);
    EXPECT_THROW(DecompressString(cut, 1 << 20), EZDecompressionError);
    std::string flipped = packed;
    // A changed byte can still decode to something, in which case the Adler-32 at the end of the
    // stream exposes it.
    flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x55);
    EXPECT_THROW(DecompressString(flipped, 1 << 20), EZLibError);
    EXPECT_THROW(DecompressString("not compressed at all", 1 << 20), EZDecompressionError);
}

TEST(qxZip, InflatingPastTheCallersLimitIsRefused) {
    // A small input that would inflate a thousandfold.
    const std::string bomb = CompressString(std::string(64u << 20, '\0'));
    ASSERT_LT(bomb.size(), 100u * 1024);
    std::vector<std::uint8_t> out;
    try {
        // The limit is 1 MiB and the expected size 1 GiB, so the hint must not win over the limit.
        DecompressBuffer(bomb.data(), bomb.size(), out, 1u << 20, 1u << 30);
        FAIL() << "no error";
    } catch (const EZDecompressionError& e) {
        EXPECT_EQ(e.Code, Z_BUF_ERROR);
    }
    // A refused call leaves no partial output, and the buffer may have grown at most one byte past
    // the limit.
    EXPECT_TRUE(out.empty());
    EXPECT_LE(out.capacity(), (1u << 20) + 1);
    const std::string text(1000, 'x');
    EXPECT_EQ(DecompressString(CompressString(text), 1000), text);
    // One byte less than the text needs is refused; the line above passes with exactly 1000.
    EXPECT_THROW(DecompressString(CompressString(text), 999), EZDecompressionError);
    EXPECT_EQ(DecompressString(CompressString(""), 0), "");
}

// The expected size is the caller's word for bytes from outside: a few bytes
// that claim 4 GiB get no more room than they can inflate to.
TEST(qxZip, AClaimedSizeIsTakenOnlyAsFarAsTheInputCanInflate) {
    // The shift needs a 64-bit size_t; in 32 bits the claim would wrap to 0.
    const std::size_t claim = std::size_t{4} << 30;
    const std::string small = CompressString(std::string(100, 'a'));
    // This also keeps the unsigned 37 - small.size() below from wrapping around to a huge count.
    ASSERT_LT(small.size(), 31u);
    std::vector<std::uint8_t> out;
    DecompressBuffer(small.data(), small.size(), out, claim, claim);
    EXPECT_EQ(out.size(), 100u);
    // Cutting 6 bytes removes the 4-byte Adler-32 and the last 2 bytes of deflate data; the filler
    // then brings the input to 31 bytes.
    const std::string damaged = small.substr(0, small.size() - 6) + std::string(37 - small.size(), '\x7F');
    EXPECT_THROW(DecompressBuffer(damaged.data(), damaged.size(), out, claim, claim), EZDecompressionError);
    // Deflate expands by about 1032 to 1 at most, so the bound is 37 * 1032 + 1024 = 39208 bytes
    // against a claim of 4 GiB.
    EXPECT_LE(out.capacity(), 37u * 1032 + 1024);
}

namespace {

// A zip file of one stored member, its CRC as given.
std::string storedZip(const std::string& name, const std::string& data, unsigned long crc, unsigned flags = 0) {
    std::string out, central;
    auto put16 = [](std::string& s, unsigned v) {
        // Zip fields are little-endian, low byte first.
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& s, unsigned long v) {
        put16(s, static_cast<unsigned>(v & 0xFFFF));
        put16(s, static_cast<unsigned>(v >> 16));
    };
    // The local header and the directory record share most fields in the same order, so one loop
    // writes both. The directory record adds its own fields, ending with offset 0, because the
    // only member starts the file.
    for (std::string* s : {&out, &central}) {
        put32(*s, s == &out ? 0x04034b50 : 0x02014b50);
        if (s == &central) put16(*s, 20);
        put16(*s, 20), put16(*s, flags), put16(*s, 0), put16(*s, 0), put16(*s, 0x21);
        put32(*s, crc), put32(*s, data.size()), put32(*s, data.size());
        put16(*s, static_cast<unsigned>(name.size())), put16(*s, 0);
        if (s == &central) put16(*s, 0), put16(*s, 0), put16(*s, 0), put32(*s, 0), put32(*s, 0);
        *s += name;
        if (s == &out) *s += data;
    }
    // Taken before the directory is appended, since the end record must give the directory's
    // starting offset.
    const size_t at = out.size();
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0), put16(out, 1), put16(out, 1);
    put32(out, central.size()), put32(out, at), put16(out, 0);
    return out;
}

unsigned long crcOf(const std::string& s) { return crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())); }

} // namespace

TEST(qxZip, ZipMembersAreReadCheckedAndRefusedWhenDamagedEncryptedOrTooLarge) {
    const std::string body = "<w:document/>";
    EXPECT_EQ(ReadZipMembers(storedZip("word/document.xml", body, crcOf(body))).at("word/document.xml"), body);
    EXPECT_TRUE(ReadZipMembers(storedZip("a.png", body, crcOf(body)), [](const std::string& n) { return n.ends_with(".xml"); }).empty());
    using Reason = EZipArchiveError::Reason;
    struct Case {
        const char* what;
        std::string zip;
        size_t limit;
        Reason reason;
    };
    // Flipping the lowest CRC bit guarantees a mismatch, and flag bit 0 marks a member as
    // encrypted. The 13-byte body exceeds the limit of 4, which is reported as Damaged; TooLarge
    // is for the total budget.
    for (const Case& c : {Case{"bad CRC", storedZip("a.xml", body, crcOf(body) ^ 1), 1000, Reason::Damaged},
                          Case{"encrypted", storedZip("a.xml", body, crcOf(body), 1), 1000, Reason::Encrypted},
                          Case{"larger than the limit", storedZip("a.xml", body, crcOf(body)), 4, Reason::Damaged},
                          Case{"no zip", "PK\x03\x04 not a zip", 1000, Reason::Damaged}}) {
        SCOPED_TRACE(c.what);
        try {
            ReadZipMembers(c.zip, {}, c.limit);
            ADD_FAILURE() << "read";
        } catch (const EZipArchiveError& e) {
            EXPECT_EQ(e.Why, c.reason);
        }
    }
}

// Many entries of the central directory may point at the same packed bytes:
// the members a file asks for are added up before any is inflated.
TEST(qxZip, MembersThatTogetherInflatePastTheBudgetAreRefusedBeforeInflating) {
    std::vector<TZipMember> members;
    for (int i = 0; i < 50; ++i) members.push_back({"m" + std::to_string(i) + ".xml", std::string(1u << 20, 'x')});
    const std::string zip = MakeZipArchive(members);
    // The third argument caps one member and the fourth caps the sum: 50 members of 1 MiB fit in
    // 64 MiB but not in 32 MiB.
    EXPECT_EQ(ReadZipMembers(zip, {}, 2u << 20, 64u << 20).size(), 50u);
    try {
        ReadZipMembers(zip, {}, 2u << 20, 32u << 20);
        ADD_FAILURE() << "read";
    } catch (const EZipArchiveError& e) {
        EXPECT_EQ(e.Why, EZipArchiveError::Reason::TooLarge);
        // The message names the exceeded budget in bytes: 32 * 1048576 = 33554432.
        EXPECT_NE(std::string(e.what()).find("33554432"), std::string::npos) << e.what();
    }
    // The members a filter leaves out cost nothing.
    EXPECT_EQ(ReadZipMembers(zip, [](const std::string& n) { return n == "m7.xml"; }, 2u << 20, 2u << 20).size(), 1u);
}

namespace {

// A zip64 archive of one stored member: the entry's sizes and offset and the
// directory's place are in the zip64 fields, as writers put them for large
// files (and some always).
std::string zip64Stored(const std::string& name, const std::string& data) {
    std::string out;
    auto put = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    const std::uint64_t size = data.size();
    put(0x04034b50, 4), put(45, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2), put(crcOf(data), 4);
    // All-ones sizes send the reader to the extra field, whose length of 20 is a 4-byte header
    // plus two 8-byte sizes.
    put(0xFFFFFFFF, 4), put(0xFFFFFFFF, 4), put(name.size(), 2), put(20, 2);
    out += name;
    put(1, 2), put(16, 2), put(size, 8), put(size, 8);
    out += data;
    const std::uint64_t central = out.size();
    put(0x02014b50, 4), put(45, 2), put(45, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2), put(crcOf(data), 4);
    // The extra field is 28 bytes here, as the directory record also moves its 8-byte offset
    // there.
    put(0xFFFFFFFF, 4), put(0xFFFFFFFF, 4), put(name.size(), 2), put(28, 2), put(0, 2), put(0, 2), put(0, 2), put(0, 4);
    put(0xFFFFFFFF, 4);
    out += name;
    put(1, 2), put(24, 2), put(size, 8), put(size, 8), put(0, 8);
    // Both values must be taken before the next put, which makes out longer.
    const std::uint64_t centralSize = out.size() - central, record = out.size();
    // The 44 counts what follows the signature and this size field itself: 56 - 12.
    put(0x06064b50, 4), put(44, 8), put(45, 2), put(45, 2), put(0, 4), put(0, 4), put(1, 8), put(1, 8);
    put(centralSize, 8), put(central, 8);
    // The locator gives the position of the zip64 end record; the all-ones fields in the classic
    // end record below tell the reader to use it.
    put(0x07064b50, 4), put(0, 4), put(record, 8), put(1, 4);
    put(0x06054b50, 4), put(0, 2), put(0, 2), put(0xFFFF, 2), put(0xFFFF, 2), put(0xFFFFFFFF, 4), put(0xFFFFFFFF, 4), put(0, 2);
    return out;
}

// A zip file with one bzip2 member "a.xml" as a common zip tool writes it.
const std::string kBzip2Zip(
    "\x50\x4b\x03\x04\x2e\x00\x00\x00\x0c\x00\xd7\x84\x9f\x5d\x73\xd5\x03\x4c\x3e\x00\x00\x00\x4c\x00"
    "\x00\x00\x05\x00\x00\x00\x61\x2e\x78\x6d\x6c\x42\x5a\x68\x39\x31\x41\x59\x26\x53\x59\x89\xef\x4e"
    "\xcc\x00\x00\x05\x99\x2a\x00\x00\x80\x05\x20\x00\x00\x04\x00\x19\x40\x00\x20\x00\x31\x06\x4c\x40"
    "\x55\x41\xe9\x32\x6c\xb3\xa4\x10\x86\x0d\x42\x85\x98\x61\xf1\x77\x24\x53\x85\x09\x08\x9e\xf4\xec"
    "\xc0\x50\x4b\x01\x02\x2e\x03\x2e\x00\x00\x00\x0c\x00\xd7\x84\x9f\x5d\x73\xd5\x03\x4c\x3e\x00\x00"
    "\x00\x4c\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x00\x00\x00\x00\x61"
    "\x2e\x78\x6d\x6c\x50\x4b\x05\x06\x00\x00\x00\x00\x01\x00\x01\x00\x33\x00\x00\x00\x61\x00\x00\x00"
    "\x00\x00",
    170);

} // namespace

// Archives that other tools read: zip64 directories and bzip2 members are
// members like any other, within the same budget.
TEST(qxZip, Zip64DirectoriesAndBzip2MembersAreRead) {
    const std::string body = "<w:document>Молоко</w:document>";
    const std::string zip64 = zip64Stored("word/document.xml", body);
    EXPECT_EQ(ReadZipMembers(zip64).at("word/document.xml"), body);
    std::string milk;
    for (int i = 0; i < 4; ++i) milk += "<a>Молоко</a>";
    EXPECT_EQ(ReadZipMembers(kBzip2Zip).at("a.xml"), milk);
    try {
        // One byte less than the member inflates to, so the cap must hold for bzip2 as well as for
        // stored data.
        ReadZipMembers(kBzip2Zip, {}, milk.size() - 1);
        ADD_FAILURE() << "read past the member budget";
    } catch (const EZipArchiveError& e) {
        EXPECT_EQ(e.Why, EZipArchiveError::Reason::Damaged);
    }
    std::string flipped = kBzip2Zip;
    flipped[60] = static_cast<char>(flipped[60] ^ 0x10);
    EXPECT_THROW(ReadZipMembers(flipped), EZipArchiveError);
}
