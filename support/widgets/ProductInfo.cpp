#include "support/widgets/ProductInfo.h"

#include "base/ProductNames.h"
#include "platform/Registry.h"

QString ProductHomePage()
{
    const std::optional<platform::RegValue> value = platform::registry().read(
        platform::RegRoot::LocalMachine, QString::fromLatin1(names::kMachineSettingsKey), QString::fromUtf16(kHomePageValue));
    if (value && value->type == platform::RegType::Text && !value->text.trimmed().isEmpty())
        return value->text.trimmed();
    return QString::fromUtf16(kDefaultHomePage);
}
