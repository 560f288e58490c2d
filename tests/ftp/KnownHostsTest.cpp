// SPDX-License-Identifier: GPL-3.0-or-later
// Host key fingerprints and the reading of known_hosts files.
#include <gtest/gtest.h>

#include "FtpTestServers.h"
#include "ftp/Digests.h"
#include "ftp/KnownHosts.h"

namespace ftp {

namespace {

// Keys and lines made with ssh-keygen; the fingerprints are what ssh-keygen -lf printed.
constexpr const char* keyA = "AAAAC3NzaC1lZDI1NTE5AAAAILc9zAZgEPReQjPPHQ/2WfJyZsNvlAv52A5Mgu5EiArR";
// Same type as keyA but a different key. That pairing lets the lookup tests tell a changed key
// from a host that merely has a key of another type.
constexpr const char* keyB = "AAAAC3NzaC1lZDI1NTE5AAAAIMfSq1727dq4laq/5QRs6lducpqA0Vu2ygrrEq6N6Iql";
// An ECDSA key, so a host listed with it alone has nothing of keyA's type to compare against.
constexpr const char* keyC =
    "AAAAE2VjZHNhLXNoYTItbmlzdHAyNTYAAAAIbmlzdHAyNTYAAABBBE7c5oxcPUZWI82q+mNeDPz344ZEos8rXywAWmfKLDwGQ7MCH6uJVPtoIW7NeB"
    "MaubKlScg4U00/itrkl5kQAE4=";
// ssh-keygen -H of "[127.0.0.1]:2222 <A>" and "example.org <A>".
constexpr const char* hashedPort2222 = "|1|JrzakhsDKkCGVXP94gnd+gtT4tI=|A4uBE5aN+srqm25rM+Ue87/disQ=";
// The form is |1|salt|hash, both parts in base64, the hash being an HMAC-SHA1 of the host name
// keyed with the salt. The name can't be read back, so a lookup has to hash the host it wants with
// each line's own salt. For a port other than 22 the hashed text includes brackets and port, as in
// the constant above.
constexpr const char* hashedExample = "|1|oWRO709MTL3rnyZviM+V+9Uv6ew=|YI0nc0xPyhw3xeB6mTicyr3HqvM=";

// A failed decode is recorded by EXPECT_TRUE but doesn't stop the caller, which goes on with
// whatever the blob then holds.
HostKey key(const char* base64) {
    HostKey k;
    EXPECT_TRUE(base64Decode(base64, k.blob));
    return k;
}

// The host field goes in as it stands, so a caller can pass a comma list, a wildcard, a negated
// name or a hash. The type is written apart from the blob, which lets a case make the two
// disagree. The closing line end lets results be joined into a longer file or follow a marker such
// as "@revoked ".
std::string line(const std::string& hosts, const char* base64, const char* type = "ssh-ed25519") {
    return hosts + " " + type + " " + base64 + "\n";
}

}  // namespace

// The type comes out of the blob itself, which opens with a four-byte length and then the name.
// The fingerprint is the SHA-256 of the whole blob in base64 with its padding dropped: 32 bytes
// give 43 characters and no closing "=".
TEST(KnownHosts, FingerprintsAndKindsAreThoseOfSshKeygen) {
    EXPECT_EQ(key(keyA).type(), "ssh-ed25519");
    EXPECT_EQ(hostKeyFingerprint(key(keyA)), "SHA256:XIPj+Oc2MIHaPo3aPNWw2xOc83RIWu/vNbm6DX0E8IA");
    EXPECT_EQ(hostKeyKind(key(keyA)), "ED25519");
    EXPECT_EQ(key(keyC).type(), "ecdsa-sha2-nistp256");
    EXPECT_EQ(hostKeyFingerprint(key(keyC)), "SHA256:PoyGw5LE5j9ik6NaJK42UIOkn81cn7fFPac6ZjG35dY");
    EXPECT_EQ(hostKeyKind(key(keyC)), "ECDSA");
    // A blob whose type length runs past its end names no type.
    EXPECT_EQ(HostKey{std::string("\0\0\0\x40ssh", 7)}.type(), "");
}

// A matching key gives Known, a different key of the same type gives Changed, and no usable line
// gives Unknown. A line that can't be used is skipped without failing the lookup.
TEST(KnownHosts, LinesAreMatchedAsOpenSshMatchesThem) {
    const std::string ecdsa = " ecdsa-sha2-nistp256 ";
    struct Case {
        const char* what;
        std::string text;
        std::string host;
        int port;
        // The key the server presents, in base64; the keys on file are inside text.
        const char* shown;
        HostKeyStatus expected;
    };
    // Two cases fix the order of precedence. With keyB on the first line and keyA on the second,
    // the first alone would mean Changed, so the lookup must read on before it settles for that.
    // In the revoked case a plain match comes first and the "@revoked *" line after it, and the
    // answer is still Revoked, so a match may not end the search either.
    const std::vector<Case> cases = {
        {"plain name on port 22", line("example.org", keyA), "example.org", 22, keyA, HostKeyStatus::Known},
        {"host names are compared without case", line("Example.ORG", keyA), "EXAMPLE.org", 22, keyA,
         HostKeyStatus::Known},
        {"bracketed name with its port", line("[127.0.0.1]:2222", keyA), "127.0.0.1", 2222, keyA, HostKeyStatus::Known},
        {"a plain name does not stand for another port", line("127.0.0.1", keyA), "127.0.0.1", 2222, keyA,
         HostKeyStatus::Unknown},
        {"another port", line("[127.0.0.1]:2223", keyA), "127.0.0.1", 2222, keyA, HostKeyStatus::Unknown},
        {"one of several names", line("other.org,example.org,10.0.0.1", keyA), "example.org", 22, keyA,
         HostKeyStatus::Known},
        {"wildcards", line("*.example.org,h?st.net", keyA), "www.example.org", 22, keyA, HostKeyStatus::Known},
        {"a question mark stands for one character", line("h?st.net", keyA), "hoost.net", 22, keyA,
         HostKeyStatus::Unknown},
        {"a negated name wins over a wildcard", line("*.example.org,!evil.example.org", keyA), "evil.example.org", 22,
         keyA, HostKeyStatus::Unknown},
        {"hashed name with its port", line(hashedPort2222, keyA), "127.0.0.1", 2222, keyA, HostKeyStatus::Known},
        {"hashed name, other port", line(hashedPort2222, keyA), "127.0.0.1", 2223, keyA, HostKeyStatus::Unknown},
        {"hashed plain name", line(hashedExample, keyA), "example.org", 22, keyA, HostKeyStatus::Known},
        {"another key of the same type", line("example.org", keyB), "example.org", 22, keyA, HostKeyStatus::Changed},
        {"the same key under another name", line("example.net", keyA), "example.org", 22, keyA, HostKeyStatus::Unknown},
        {"only a key of another type", "example.org" + ecdsa + keyC + "\n", "example.org", 22, keyA,
         HostKeyStatus::Unknown},
        {"one of two keys of a type", line("example.org", keyB) + line("example.org", keyA), "example.org", 22, keyA,
         HostKeyStatus::Known},
        {"a revoked key", line("example.org", keyA) + "@revoked " + line("*", keyA), "example.org", 22, keyA,
         HostKeyStatus::Revoked},
        {"a certificate authority does not vouch for a plain key", "@cert-authority " + line("*", keyA), "example.org",
         22, keyA, HostKeyStatus::Unknown},
        {"comments, blank lines, CR LF and leading blanks",
         "# example.org ssh-ed25519 " + std::string(keyA) + "\n\n   \t example.org ssh-ed25519 " + keyA + " me@pc\r\n",
         "example.org", 22, keyA, HostKeyStatus::Known},
        {"a type field that does not match the key is passed over", line("example.org", keyA, "ssh-rsa"), "example.org",
         22, keyA, HostKeyStatus::Unknown},
        {"a key that is not base64 is passed over", line("example.org", "AAAA*not base64"), "example.org", 22, keyA,
         HostKeyStatus::Unknown},
        {"an old line with a bit count", "example.org 2048 35 1234567\n", "example.org", 22, keyA,
         HostKeyStatus::Unknown},
        {"an empty text", "", "example.org", 22, keyA, HostKeyStatus::Unknown},
    };
    // EXPECT_EQ lets the remaining cases run after a failure, and the trace names the case that
    // failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lookUpHostKey(c.text, c.host, c.port, key(c.shown)), c.expected);
    }
}

TEST(KnownHosts, KeysOfAServerAndTheLinesWrittenForThem) {
    // Four lines, of which two count for example.org: the third belongs to another host and the
    // fourth is revoked.
    const std::string text = line("example.org", keyA) + "example.org ecdsa-sha2-nistp256 " + keyC + "\n" +
                             line("other.org", keyB) + "@revoked " + line("example.org", keyB);
    const auto keys = knownHostKeys(text, "example.org", 22);
    // ASSERT, because the next two lines index into the result.
    ASSERT_EQ(keys.size(), 2u);
    // Keys come back in the order of their lines.
    EXPECT_EQ(keys[0], key(keyA));
    EXPECT_EQ(keys[1], key(keyC));

    // The returned line has no line end; rememberHostKey adds it when writing.
    EXPECT_EQ(knownHostsLine("example.org", 22, key(keyA)), "example.org ssh-ed25519 " + std::string(keyA));
    // The brackets keep the colons of an IPv6 address apart from the one before the port.
    EXPECT_EQ(knownHostsLine("::1", 2222, key(keyA)), "[::1]:2222 ssh-ed25519 " + std::string(keyA));

    ftptest::TempDir tmp;
    const std::string path = tmp / "known_hosts";
    // Nothing has written known_hosts yet, so this call also has to create the file.
    ASSERT_TRUE(rememberHostKey(path, "127.0.0.1", 2222, key(keyA)));
    // A file whose last line has no line end gets one before the new line.
    ftptest::writeFile(path, ftptest::readFile(path) + "# kept");
    ASSERT_TRUE(rememberHostKey(path, "example.org", 22, key(keyB)));
    // The whole file is compared, which shows that earlier lines and the comment are kept and the
    // new key goes last.
    EXPECT_EQ(ftptest::readFile(path), "[127.0.0.1]:2222 ssh-ed25519 " + std::string(keyA) + "\n# kept\n" +
                                           "example.org ssh-ed25519 " + keyB + "\n");
    // What was written must be found again by the lookup, brackets and port included.
    EXPECT_EQ(lookUpHostKey(ftptest::readFile(path), "127.0.0.1", 2222, key(keyA)), HostKeyStatus::Known);
    // A missing folder is reported as failure, not created.
    EXPECT_FALSE(rememberHostKey(tmp / "no such folder/known_hosts", "example.org", 22, key(keyB)));
}

TEST(KnownHosts, Base64RoundTripsAndRefusesMalformedText) {
    const std::string bytes = ftptest::allByteValues(1);
    // Lengths 0 to 5 go twice through each remainder by three, and so through no padding, two "="
    // and one "=".
    for (std::size_t n = 0; n <= 5; ++n) {
        std::string back;
        ASSERT_TRUE(base64Decode(base64Encode(bytes.substr(0, n)), back));
        EXPECT_EQ(back, bytes.substr(0, n));
    }
    std::string all;
    ASSERT_TRUE(base64Decode(base64Encode(bytes), all));
    EXPECT_EQ(all, bytes);
    // Two bytes are 16 bits, which fill three characters with two zero bits to spare, and one "="
    // completes the group of four.
    EXPECT_EQ(base64Encode("ab"), "YWI=");
    std::string out;
    // In turn: a length that isn't a multiple of four, padding followed by more text (twice),
    // nothing but padding, a blank, and two encodings joined, where padding ends the first group.
    for (const char* bad : {"YWI", "Y=I=", "YW=I", "====", "YW I", "YWI=YWI="}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(base64Decode(bad, out));
    }
}

// The digests behind fingerprints and hashed names, against the standards' own examples.
TEST(Digests, TheStandardsExamples) {
    // The digests return raw bytes. Reading them as unsigned char matters, since a negative value
    // would index outside the digits. Byte 0xa9 gives "a" from its upper four bits and "9" from
    // its lower.
    auto hex = [](const std::string& bytes) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes) {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    };
    using namespace ftp::digest;
    EXPECT_EQ(hex(sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // A million bytes are exactly 15625 blocks of 64, so the padding falls into a block of its
    // own.
    EXPECT_EQ(hex(sha1(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // 56 bytes fill one block too far: with the 0x80 marker and the eight-byte length they need
    // 65, so a second block follows.
    EXPECT_EQ(hex(sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // RFC 2202, cases 1 and 6 (a key longer than the block).
    EXPECT_EQ(hex(hmacSha1(std::string(20, '\x0b'), "Hi There")), "b617318655057264e28bc0b6fb378c8ef146be00");
    // An 80-byte key exceeds SHA-1's 64-byte block, so HMAC uses the key's 20-byte digest in its
    // place.
    EXPECT_EQ(hex(hmacSha1(std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
              "aa4ae5e15272d00e95705637ce8a3b55ed402112");
}

}  // namespace ftp
