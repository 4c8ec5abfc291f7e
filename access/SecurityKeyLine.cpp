/*
 * Splits an OpenSSH public key line into fields and takes the curve point out of its blob.
 * publicPoint gets its fields from publicFields, decodes the second and walks the bytes with
 * takeString, which moves one shared offset along, so the four reads must stay in wire order.
 */
#include "SecurityKeyLine.h"

#include <QRegularExpression>

namespace {
// One SSH wire string: a 4-byte big-endian length, then that many bytes.
std::optional<QByteArray> takeString(const QByteArray& blob, qsizetype& at)
{
    if (blob.size() - at < 4)
        return std::nullopt;
    const auto byte = [&](qsizetype i) { return static_cast<quint32>(static_cast<unsigned char>(blob[at + i])); };
    const quint32 length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    at += 4;
    if (static_cast<quint64>(blob.size() - at) < length)
        return std::nullopt;
    QByteArray out = blob.mid(at, static_cast<qsizetype>(length));
    at += static_cast<qsizetype>(length);
    return out;
}
}

namespace SecurityKeyLine {

QStringList publicFields(const QString& line)
{
    const QRegularExpression space(QStringLiteral("\\s+"));
    return line.split(space, Qt::SkipEmptyParts).mid(0, 2);
}

std::optional<QByteArray> publicPoint(const QString& line)
{
    const QStringList fields = publicFields(line);
    if (fields.size() != 2 || fields[0] != keyType)
        return std::nullopt;
    const QByteArray base64 = fields[1].toLatin1();
    // Qt's decoder accepts Base64 that lacks its padding, so the length is checked here.
    if (base64.size() % 4 != 0)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray& blob = *decoded;
    qsizetype at = 0;
    const auto type = takeString(blob, at);
    const auto curve = takeString(blob, at);
    const auto point = takeString(blob, at);
    const auto application = takeString(blob, at);
    // A failed read may leave the offset past its length field, so later reads mean nothing; one
    // missing string rejects the blob.
    if (!type || !curve || !point || !application)
        return std::nullopt;
    if (*type != keyType.toUtf8() || *curve != "nistp256" || *application != "ssh:")
        return std::nullopt;
    // An uncompressed P-256 point is 0x04 and two 32-byte coordinates: 1 + 32 + 32 = 65.
    if (point->size() != 65 || static_cast<unsigned char>(point->at(0)) != 0x04)
        return std::nullopt;
    if (at != blob.size())
        return std::nullopt;
    return *point;
}

} // namespace SecurityKeyLine
