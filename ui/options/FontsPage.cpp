#include "ui/options/FontsPage.h"

#include "options/ConversionOptions.h"
#include "platform/Prompts.h"
#include "ui/options/DataExchange.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <limits>

namespace {

// The field reads at most this many characters, like the fixed buffer it
// was sized for.
constexpr int maxFieldText = 63;

// `text` with its last blank that still fits `width` turned into a line
// break, because a check box does not wrap by itself.
QString wrapToWidth(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    for (qsizetype at = text.lastIndexOf(u' ', text.size() - 2); at > 0; at = text.lastIndexOf(u' ', at - 1)) {
        if (metrics.horizontalAdvance(text.left(at)) <= width)
            return text.left(at) + u'\n' + text.mid(at + 1);
    }
    return text;
}

// Caption of the page's messages: the program's name without extension.
QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace

FontsPage::FontsPage(QWidget *parent) : OptionsPage(QStringLiteral("fontsPage"), tr("Font Options"), parent)
{
    m_embedAll = makeCheck(QStringLiteral("bEmbedAllFont"), tr("Embed all Fonts"));
    m_subset = makeCheck(QStringLiteral("bEmbedPercentFont"), QString());
    // Two lines as on the template, broken where the template's width ends
    // (less about 20 pixels for the indicator); the layout gives it the room.
    m_subset->setText(wrapToWidth(tr("Subset fonts when the percentage of characters used is below:"),
                                  m_subset->fontMetrics(), units().x(220) - 24));
    m_percent = makeEdit(QStringLiteral("nPercentFont"), 31);
    m_percent->setMaximumWidth(units().x(31));
    // Typing takes digits only; what the record holds is still shown as is.
    m_percent->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_percent));
    QLabel *sign = makeLabel(QStringLiteral("%"));
    sign->setBuddy(m_percent);
    // The "%" after the box is its only label: a screen reader says what the number is.
    m_percent->setAccessibleName(tr("Subset fonts below this percentage of used characters"));

    QGridLayout *grid = makeGrid(this);
    grid->addWidget(m_embedAll, 0, 0, 1, 3);
    grid->addWidget(makeIcon(QStringLiteral(":/options/fonts.png")), 0, 3, 2, 1, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(m_subset, 1, 0, 1, 3);
    // The percentage is indented under the text of its switch.
    grid->setColumnMinimumWidth(0, units().x(8));
    grid->addWidget(m_percent, 2, 1);
    grid->addWidget(sign, 2, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);

    connect(m_subset, &QCheckBox::clicked, this, &FontsPage::OnSubsetClicked);
}

void FontsPage::LoadOptions(const ConversionOptions &options)
{
    m_bEmbedAllFont = options.bEmbedAllFont;
    m_bEmbedPercentFont = options.bEmbedPercentFont;
    m_nPercentFont = options.nPercentFont;
}

void FontsPage::StoreOptions(ConversionOptions &options) const
{
    options.bEmbedAllFont = m_bEmbedAllFont;
    options.bEmbedPercentFont = m_bEmbedPercentFont;
    options.nPercentFont = m_nPercentFont;
}

bool FontsPage::exchangeControls(bool saveAndValidate)
{
    setRefusedField(nullptr);
    ddx::check(saveAndValidate, m_embedAll, m_bEmbedAllFont);
    ddx::check(saveAndValidate, m_subset, m_bEmbedPercentFont);
    if (!saveAndValidate) {
        m_percent->setText(QString::number(m_nPercentFont));
        return true;
    }
    const std::optional<int32_t> number = LeadingInteger(m_percent->text().left(maxFieldText));
    if (!number)
        return refuse(tr("Enter an integer."));
    m_nPercentFont = *number;
    if (*number < minPercent || *number > maxPercent)
        return refuse(tr("Enter an integer between %1 and %2.").arg(minPercent).arg(maxPercent));
    return true;
}

void FontsPage::UpdatePercentControl()
{
    m_percent->setEnabled(m_bEmbedPercentFont != 0);
}

std::optional<int32_t> FontsPage::LeadingInteger(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    const qsizetype digits = at;
    long long value = 0;
    constexpr long long limit = static_cast<long long>(std::numeric_limits<int32_t>::max()) + 1;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        value = std::min(limit, value * 10 + (text[at].unicode() - u'0'));
    if (at == digits)
        return std::nullopt;
    value = negative ? -value : std::min(value, limit - 1);
    return static_cast<int32_t>(value);
}

void FontsPage::OnSubsetClicked()
{
    m_percent->setEnabled(m_subset->isChecked());
}

bool FontsPage::refuse(const QString &text)
{
    platform::prompts().show({text, programName(), platform::PromptIcon::Exclamation, platform::PromptButtons::Ok});
    setRefusedField(m_percent);
    focusRefusedField();
    return false;
}
