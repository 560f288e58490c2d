// SHA-256 through OpenSSL's digest interface and a table-driven CRC-32 (the zlib polynomial).
#include "recovery/Digest.h"

#include <cerrno>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

namespace recovery {

namespace {

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

MdCtx startSha256()
{
    MdCtx ctx(EVP_MD_CTX_new());
    // A context that cannot be allocated and one that cannot be initialised both end as null, so
    // the caller needs one test.
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        ctx.reset();
    return ctx;
}

std::optional<Sha256> finish(EVP_MD_CTX* ctx)
{
    Sha256 out{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx, out.data(), &size) != 1 || size != out.size())
        return std::nullopt;
    return out;
}

// Each entry is the CRC step for one byte value, low bit first. For 128, seven shifts bring c to 1
// and the eighth gives 0xEDB88320.
std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

}  // namespace

Sha256 sha256(std::string_view bytes)
{
    // The one-shot call cannot fail for SHA-256 short of memory exhaustion.
    Sha256 out{};
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_sha256(), nullptr);
    return out;
}

std::optional<Sha256> sha256OfFile(int fd)
{
    MdCtx ctx = startSha256();
    if (!ctx)
        return std::nullopt;
    std::vector<char> buffer(std::size_t{1} << 20);
    off_t offset = 0;
    for (;;) {
        // offset moves only after a successful read, so an interrupted call is repeated at the
        // same place and a short read goes on from where it ended.
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        // End of file; an empty file arrives here at once and gets the digest of no bytes.
        if (n == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n)) != 1)
            return std::nullopt;
        offset += n;
    }
    return finish(ctx.get());
}

std::uint32_t crc32(std::string_view bytes)
{
    // Built on the first call and shared by later ones.
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    // Starting from all ones makes leading zero bytes count. The same value is applied again at
    // the end, so empty input gives 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes)
        c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace recovery
