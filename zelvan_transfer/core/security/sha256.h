#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

struct evp_md_ctx_st;

namespace transfer {

// Streaming SHA-256 over OpenSSL's EVP interface, which uses the CPU's SHA instructions where there are
// some. Feed it with update() in any number of pieces, then take the digest once.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;
    Sha256(Sha256 &&) noexcept;
    Sha256 &operator=(Sha256 &&) noexcept;

    void update(QByteArrayView bytes);
    // The 32 digest bytes. Ends this hash: further update() or finish() calls throw.
    QByteArray finish();
    // The digest as 64 lower-case hexadecimal digits.
    QString finishHex();

    static QByteArray of(QByteArrayView bytes);
    static QString hexOf(QByteArrayView bytes);
    // The hexadecimal digest of a file's content, read in blocks so that no file is held in memory. Throws
    // std::runtime_error when the file cannot be read, or when `stop` answers true between two blocks.
    static QString hexOfFile(const QString &path, const std::function<bool()> &stop = {});
    // Adds the first `length` bytes of a file, or all of it when `length` is negative, read in blocks. Throws
    // std::runtime_error when they cannot be read, or when `stop` answers true between two blocks.
    void updateFromFile(const QString &path, qint64 length = -1, const std::function<bool()> &stop = {});

private:
    struct ContextFree {
        void operator()(evp_md_ctx_st *context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> m_context;
};

} // namespace transfer
