#pragma once

#include <QString>

// The product's name as the About box and messages show it.
inline constexpr const char16_t *kProductName = u"Tessaline";
// The version shown after the name in the About box.
inline constexpr const char16_t *kProductVersion = u"V3.5";

// Where the home page address is kept (machine-wide, so an installer or an
// administrator can point it at a local mirror).
inline constexpr const char16_t *kHomePageKey = u"Software\\Corvanta\\vellumkit";
inline constexpr const char16_t *kHomePageValue = u"HomePage";
// The address used when the setting is missing or empty.
inline constexpr const char16_t *kDefaultHomePage = u"https://tessaline.example.org/";

// The product's home page: the machine-wide setting, else the default.
QString ProductHomePage();
