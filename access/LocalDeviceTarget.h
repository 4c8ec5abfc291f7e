#pragma once

#include "LocalDeviceProfile.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Which place a device access concerns: the company's Live (ordinary) or its Test copy
// (preview). Builds the engine words, key labels and key folders that differ between them.
class LocalDeviceTarget {
public:
    enum class Case { ordinary, preview };

    static const LocalDeviceTarget ordinary;
    static const LocalDeviceTarget preview;

    constexpr explicit LocalDeviceTarget(Case c) : case_(c) {}
    static std::optional<LocalDeviceTarget> fromRawValue(const QString& word);

    constexpr Case which() const { return case_; }
    QString rawValue() const;
    // The place's name in user sentences.
    QString title() const;
    constexpr bool isPreview() const { return case_ == Case::preview; }

    QStringList discovery(const QString& company) const;
    QStringList status(const QString& company) const;
    QStringList continueRequest(const QString& company) const;
    // Four words start a new request; two (continueRequest) stage the pending one again.
    QStringList request(const QString& company, LocalDeviceProfile profile, const QUuid& key) const;

    // The Secure Enclave identity's label: at most the first 25 characters of the id.
    QString keyLabel(const QString& company, const QUuid& key) const;
    // root/devices/<company>[/test-copy]/<key uuid>
    QString keyDirectory(const QString& root, const QString& company, const QUuid& key) const;

    friend constexpr bool operator==(LocalDeviceTarget a, LocalDeviceTarget b) { return a.case_ == b.case_; }

private:
    Case case_;
};

inline constexpr LocalDeviceTarget LocalDeviceTarget::ordinary{LocalDeviceTarget::Case::ordinary};
inline constexpr LocalDeviceTarget LocalDeviceTarget::preview{LocalDeviceTarget::Case::preview};

inline size_t qHash(LocalDeviceTarget target, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(target.which()), seed);
}

// A key UUID as it is written everywhere: 36 characters, lower case, no braces.
QString keyText(const QUuid& key);
