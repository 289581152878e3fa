#pragma once

#include "options/ConversionOptions.h"
#include "platform/Prompts.h"
#include "tests/common/RecordingPrompts.h"
#include "ui/options/OptionsDialog.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>
#include <vector>

// Starts every test from the defaults in the process-wide options with the
// recorder installed, and puts both back afterwards.
class OptionsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A dialog shown (so initialised) and not modal, as the user first sees it.
    std::unique_ptr<OptionsDialog> openDialog();

    // The control named `name` of `dialog`; fails the test when missing.
    template <typename W>
    W *control(const OptionsDialog &dialog, const QString &name)
    {
        W *widget = dialog.findChild<W *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    platform::testing::RecordingPrompts prompts;
    ConversionOptions defaults;

private:
    QTemporaryDir m_folders;
    ConversionOptions m_saved;
    platform::Prompts *m_previous = nullptr;
};

// The state a control shows, as text: a check box or radio "1"/"0", a list
// its selected text ("" for none), a text field its text.
QString shownValue(const QWidget *widget);

// Prints every field by name, so that a failed comparison shows which differ.
void PrintTo(const ConversionOptions &options, std::ostream *out);
