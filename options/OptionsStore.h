#pragma once

#include "options/ConversionOptions.h"

// Persistence of the options record in the user's registry key
// "Software\Corvanta\vellumkit\Option", one value per field.

// Loads the record once at start-up. A first run (no "TRUE" in bNotFirstRun)
// marks the key, resets the record to its defaults and saves them.
void LoadOptions(ConversionOptions &options);
// Writes every field of the record, in the table's order.
void SaveOptions(const ConversionOptions &options);

// The same for the process-wide record Options().
void LoadOptions();
void SaveOptions();
