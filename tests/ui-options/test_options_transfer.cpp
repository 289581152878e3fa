// Every option of the record reaches it from its control on OK, and no other
// option changes with it: one case per field of the options table.
#include "OptionsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

namespace {

// What the user does to a field's control, and so what OK must store.
enum class Action {
    Toggle, // flip the check box named like the field: stores 1 - default
    Pick,   // choose position `value` in the list named like the field
    Radio,  // check the button "<field><value>"
    Type,   // replace the field's text with `text`
    Kept,   // no visible control: the loaded `value` comes back unchanged
};

struct Change {
    const char *field;
    Action action;
    int32_t value;
    const char *text;
};

// All 46 fields, in the order of the options table.
const Change changes[] = {
    {"nConvertArea", Action::Kept, 7, nullptr},
    {"bExplorer", Action::Toggle, 0, nullptr},
    {"bFeedBack", Action::Kept, 1, nullptr},
    {"strFolder", Action::Type, 0, "/srv/pdf out/\u00e9t\u00e9"},
    {"nFolder", Action::Radio, 1, nullptr},
    {"nAutoRotatePage", Action::Pick, 2, nullptr},
    {"nCompatiblity", Action::Pick, 0, nullptr},
    {"nPreserveOverprintSettings", Action::Pick, 0, nullptr},
    {"nSolution", Action::Pick, 5, nullptr},
    {"bCompressText", Action::Toggle, 0, nullptr},
    {"bColorImageCompress", Action::Toggle, 0, nullptr},
    {"nColorImageCompressType", Action::Pick, 4, nullptr},
    {"bColorImageResample", Action::Toggle, 0, nullptr},
    {"nColorImageResample", Action::Pick, 0, nullptr},
    {"nColorImageResution", Action::Pick, 5, nullptr},
    {"bGreyImageCompress", Action::Toggle, 0, nullptr},
    {"nGreyImageCompressType", Action::Pick, 2, nullptr},
    {"bGreyImageResample", Action::Toggle, 0, nullptr},
    {"nGreyImageResample", Action::Pick, 0, nullptr},
    {"nGreyImageResution", Action::Pick, 0, nullptr},
    {"bMonoImageCompress", Action::Toggle, 0, nullptr},
    {"nMonoImageCompressType", Action::Pick, 2, nullptr},
    {"bMonoImageResample", Action::Toggle, 0, nullptr},
    {"nMonoImageResample", Action::Pick, 0, nullptr},
    {"nMonoImageResution", Action::Pick, 3, nullptr},
    {"bEmbedAllFont", Action::Toggle, 0, nullptr},
    {"bEmbedPercentFont", Action::Toggle, 0, nullptr},
    {"nPercentFont", Action::Type, 0, "37"},
    {"bColorsCMYKToRGB", Action::Toggle, 0, nullptr},
    {"bColorsPreserveHalftone", Action::Toggle, 0, nullptr},
    {"bColorsPreserveOverprint", Action::Toggle, 0, nullptr},
    {"bColorsPreserveTransfer", Action::Toggle, 0, nullptr},
    {"nColorModel", Action::Pick, 2, nullptr},
    {"strUserPassword", Action::Type, 0, "open sesame"},
    {"strOwnerPassword", Action::Type, 0, "k\u00e9y 2"},
    {"bDisallowPrint", Action::Toggle, 0, nullptr},
    {"bDisallowCopy", Action::Toggle, 0, nullptr},
    {"bDisallowModifyDoc", Action::Toggle, 0, nullptr},
    {"bDisallowModifyComment", Action::Toggle, 0, nullptr},
    {"bAllowPrintLow", Action::Toggle, 0, nullptr},
    {"bAllowFillForm", Action::Toggle, 0, nullptr},
    {"bAllowScreen", Action::Toggle, 0, nullptr},
    {"bAllowAssembly", Action::Toggle, 0, nullptr},
    {"bUseSecurity", Action::Toggle, 0, nullptr},
    {"nLevel", Action::Radio, 0, nullptr},
    {"bTaggedPdf", Action::Toggle, 0, nullptr},
    {"nPdfA", Action::Pick, 1, nullptr},
};

class EveryOption : public OptionsFixture, public ::testing::WithParamInterface<Change> {};

TEST(EveryOptionTable, CoversEachFieldOnce)
{
    ASSERT_EQ(std::size(changes), OptionFields().size());
    for (std::size_t i = 0; i < std::size(changes); ++i)
        EXPECT_STREQ(changes[i].field, OptionFields()[i].name);
}

TEST_P(EveryOption, ReachesTheRecordOnOk)
{
    const Change &c = GetParam();
    const OptionField *field = FindOptionField(c.field);
    ASSERT_NE(field, nullptr);
    const QString name = QString::fromLatin1(c.field);
    ConversionOptions expected = defaults;
    if (c.action == Action::Kept) {
        Options().*field->number = c.value;
        expected.*field->number = c.value;
    }

    auto dialog = openDialog();
    switch (c.action) {
    case Action::Toggle: {
        // The control may be disabled (security off); its value still counts.
        auto *box = control<QCheckBox>(*dialog, name);
        ASSERT_NE(box, nullptr);
        box->setChecked(!box->isChecked());
        expected.*field->number = 1 - field->defaultValue;
        break;
    }
    case Action::Pick: {
        auto *list = control<QComboBox>(*dialog, name);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->currentIndex(), c.value);
        list->setCurrentIndex(c.value);
        expected.*field->number = c.value;
        break;
    }
    case Action::Radio: {
        auto *button = control<QRadioButton>(*dialog, name + QString::number(c.value));
        ASSERT_NE(button, nullptr);
        ASSERT_FALSE(button->isChecked());
        button->setChecked(true);
        expected.*field->number = c.value;
        break;
    }
    case Action::Type: {
        auto *edit = control<QLineEdit>(*dialog, name);
        ASSERT_NE(edit, nullptr);
        const QString text = QString::fromUtf8(c.text);
        edit->setText(text);
        if (field->text)
            expected.*field->text = text;
        else
            expected.*field->number = text.toInt();
        break;
    }
    case Action::Kept:
        break;
    }
    control<QPushButton>(*dialog, QStringLiteral("ok"))->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(prompts.requests().empty());
    EXPECT_EQ(Options(), expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, EveryOption, ::testing::ValuesIn(changes),
                         [](const auto &info) { return std::string(info.param.field); });

} // namespace
