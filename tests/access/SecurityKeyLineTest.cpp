/*
 * Checks how a public key line is read, by building valid lines and then spoiling one part at a
 * time. The helpers nest: length-prefixed strings make a blob, and its Base64 after a type name
 * makes a line. The tests expect the point back from a well-formed line and nullopt from a spoiled
 * one.
 */
#include "SecurityKeyLine.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {
QByteArray str(const QByteArray& bytes)
{
    // The prefix is a 4-byte big-endian count, so "ssh:" becomes 00 00 00 04 followed by its four
    // bytes.
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(bytes.size()), out.data());
    return out + bytes;
}

const QByteArray type = "sk-ecdsa-sha2-nistp256@openssh.com";

QByteArray point(char first = '\x04', int size = 65)
{
    QByteArray p(size, '\x2a');
    p[0] = first;
    return p;
}

// The outer type name is separate from the one inside the blob, so a test can make the two
// disagree.
QString line(const QByteArray& blob, const QString& lineType = QString::fromLatin1(type))
{
    return lineType + " " + QString::fromLatin1(blob.toBase64());
}

QByteArray blob(const QByteArray& p, const QByteArray& app = "ssh:", const QByteArray& curve = "nistp256")
{
    return str(type) + str(curve) + str(p) + str(app);
}
}

TEST(SecurityKeyLine, PublicPointOfWellFormedLines)
{
    const QByteArray p = point();
    EXPECT_EQ(SecurityKeyLine::publicPoint(line(blob(p))), p);
    EXPECT_EQ(SecurityKeyLine::publicPoint(line(blob(p)) + " device key of shop"), p);
    EXPECT_EQ(SecurityKeyLine::publicPoint("  " + line(blob(p)) + "\n"), p);
}

TEST(SecurityKeyLine, NoPointForAnythingElse)
{
    const QByteArray p = point();
    // The blob is 38 + 12 + 69 + 8 = 127 bytes, so its Base64 ends in "==". Dropping one character
    // below therefore removes padding and no data.
    const QByteArray b64 = blob(p).toBase64();
    const QString cases[] = {
        line(blob(p) + QByteArray(1, '\0')),                 // a byte after the application
        line(blob(point('\x04', 64))),                        // 64-byte point
        line(blob(point('\x02'))),                            // compressed point
        line(blob(p, "ssh:other")),                           // other application
        line(blob(p, "ssh:", "nistp384")),                    // other curve
        line(blob(p), "ecdsa-sha2-nistp256"),                 // other type name
        line(blob(p).left(blob(p).size() - 2)),               // cut short
        QString::fromLatin1(type) + " " + QString::fromLatin1(b64.left(b64.size() - 1)),  // padding gone
        QString::fromLatin1(type) + " !!" + QString::fromLatin1(b64.mid(2)),              // not Base64
        QString::fromLatin1(type),                            // one field
        "",
    };
    for (const QString& c : cases)
        EXPECT_EQ(SecurityKeyLine::publicPoint(c), std::nullopt) << c.left(60).toStdString();
}

TEST(SecurityKeyLine, PublicFieldsAreTheFirstTwo)
{
    // A run of blanks counts as one separator, and so does a tab.
    EXPECT_EQ(SecurityKeyLine::publicFields("a  b\tc d"), (QStringList{"a", "b"}));
    EXPECT_EQ(SecurityKeyLine::publicFields(" a "), (QStringList{"a"}));
    EXPECT_EQ(SecurityKeyLine::publicFields(""), QStringList());
}
