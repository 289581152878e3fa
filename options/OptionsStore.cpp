#include "options/OptionsStore.h"

#include "base/ProductNames.h"
#include "options/OptionsLog.h"
#include "platform/DataProtection.h"
#include "platform/Registry.h"

#include <cstring>

namespace {

using platform::RegRoot;
using platform::RegType;
using platform::RegValue;

// Text values are read into a buffer of 400 bytes; anything longer is unreadable.
constexpr qsizetype kTextBufferBytes = 400;

QString key() { return QString::fromLatin1(names::kOptionsKey); }

// The value as the bytes a Windows registry would hand out, so that a value
// of another type than expected is read by the same rules there and here.
QByteArray rawBytes(const RegValue &value)
{
    switch (value.type) {
    case RegType::Text:
        return QByteArray(reinterpret_cast<const char *>(value.text.utf16()), (value.text.size() + 1) * 2);
    case RegType::Dword: {
        QByteArray bytes(4, '\0');
        std::memcpy(bytes.data(), &value.dword, 4); // little-endian like the stored form
        return bytes;
    }
    case RegType::Binary:
        return value.binary;
    }
    return {};
}

// Bytes taken as UTF-16 text up to the first zero.
QString textOf(const QByteArray &bytes)
{
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

// The key's values, read from the store once per load.
using StoredValues = std::vector<std::pair<QString, RegValue>>;

std::optional<RegValue> readValue(const StoredValues &stored, const char *name)
{
    const QString wanted = QString::fromLatin1(name);
    std::optional<RegValue> found;
    for (const auto &[storedName, value] : stored)
        if (storedName.compare(wanted, Qt::CaseInsensitive) == 0)
            found = value; // the last one wins, as in the file
    return found;
}

// 1 only for the exact word "TRUE", white space around it allowed.
int32_t readFlag(const StoredValues &stored, const char *name)
{
    auto value = readValue(stored, name);
    if (!value)
        return 0;
    QByteArray bytes = rawBytes(*value);
    if (bytes.size() > kTextBufferBytes)
        return 0;
    return textOf(bytes).trimmed() == QLatin1String("TRUE") ? 1 : 0;
}

// Four bytes whatever the stored type; a longer value leaves the field as it is.
void readNumber(const StoredValues &stored, const char *name, int32_t &field)
{
    auto value = readValue(stored, name);
    if (!value)
        return;
    QByteArray bytes = rawBytes(*value);
    if (bytes.size() > 4)
        return;
    std::memcpy(&field, bytes.constData(), bytes.size());
}

// The stored folder is read whole, however long it is.
void readText(const StoredValues &stored, const char *name, QString &field)
{
    auto value = readValue(stored, name);
    if (!value)
        return;
    field = value->type == RegType::Text ? value->text : textOf(rawBytes(*value));
}

void readSecret(const StoredValues &stored, const char *name, QString &field)
{
    auto value = readValue(stored, name);
    if (!value)
        return;
    if (value->type == RegType::Text) {
        field = value->text; // left by an earlier, unprotected store
    } else if (value->type == RegType::Binary) {
        if (auto plain = platform::unprotectData(value->binary))
            field = QString::fromUtf8(*plain);
        else
            qCWarning(lcOptions, "A stored password could not be unprotected and was not read.");
    }
}

RegValue flagText(int32_t value)
{
    return RegValue::fromText(value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void readField(const StoredValues &stored, const OptionField &field, ConversionOptions &options)
{
    // A store from before the field existed says nothing about it: the
    // user never turned it off.
    if (field.addedLater && !readValue(stored, field.name)) {
        if (field.number)
            options.*field.number = field.defaultValue;
        return;
    }
    switch (field.kind) {
    case OptionKind::Flag: options.*field.number = readFlag(stored, field.name); break;
    case OptionKind::Index:
    case OptionKind::Number: readNumber(stored, field.name, options.*field.number); break;
    case OptionKind::Text: readText(stored, field.name, options.*field.text); break;
    case OptionKind::Secret: readSecret(stored, field.name, options.*field.text); break;
    }
}

void ReadFields(const StoredValues &stored, ConversionOptions &options)
{
    const auto &fields = OptionFields();
    // bFeedBack is read after nFolder; the order matters to nobody but is kept.
    for (const OptionField &field : fields) {
        if (std::strcmp(field.name, "bFeedBack") == 0)
            continue;
        readField(stored, field, options);
        if (std::strcmp(field.name, "nFolder") == 0)
            readField(stored, *FindOptionField("bFeedBack"), options);
    }
}

} // namespace

void LoadOptions(ConversionOptions &options)
{
    auto &store = platform::registry();
    const StoredValues stored = store.values(RegRoot::CurrentUser, key());
    if (stored.empty() && !store.keyExists(RegRoot::CurrentUser, key()))
        store.createKey(RegRoot::CurrentUser, key());
    if (!readFlag(stored, "bNotFirstRun")) {
        store.write(RegRoot::CurrentUser, key(), QStringLiteral("bNotFirstRun"), flagText(1));
        options.ResetToDefaults();
        SaveOptions(options);
        return;
    }
    ReadFields(stored, options);
}

void ReadOptions(ConversionOptions &options)
{
    const StoredValues stored = platform::registry().values(RegRoot::CurrentUser, key());
    if (!readFlag(stored, "bNotFirstRun")) {
        options.ResetToDefaults();
        return;
    }
    ReadFields(stored, options);
}

void SaveOptions(const ConversionOptions &options)
{
    std::vector<std::pair<QString, RegValue>> values;
    for (const OptionField &field : OptionFields()) {
        const QString name = QString::fromLatin1(field.name);
        switch (field.kind) {
        case OptionKind::Flag: values.emplace_back(name, flagText(options.*field.number)); break;
        case OptionKind::Index:
        case OptionKind::Number:
            values.emplace_back(name, RegValue::fromDword(uint32_t(options.*field.number)));
            break;
        case OptionKind::Text: values.emplace_back(name, RegValue::fromText(options.*field.text)); break;
        case OptionKind::Secret:
            // Without a usable key the stored value stays as it was rather
            // than being replaced by the password in clear.
            if (auto blob = platform::protectData((options.*field.text).toUtf8()))
                values.emplace_back(name, RegValue::fromBinary(*blob));
            else
                qCWarning(lcOptions, "No usable key to protect %s; the stored value is kept.", field.name);
            break;
        }
    }
    platform::registry().write(RegRoot::CurrentUser, key(), values);
}

void LoadOptions()
{
    LoadOptions(Options());
}

void SaveOptions()
{
    SaveOptions(Options());
}
