#pragma once

#include <QString>

// The version shown after the name in the About box.
inline constexpr const char16_t *kProductVersion = u"V3.5";

// Where the home page address is kept: a value of the machine-wide settings
// key, so an installer or an administrator can point it at a local mirror.
inline constexpr const char16_t *kHomePageValue = u"HomePage";
// The address used when the setting is missing or empty.
inline constexpr const char16_t *kDefaultHomePage = u"https://tessaline.example.org/";

// The product's home page: the machine-wide setting, else the default.
QString ProductHomePage();
