#pragma once

// Colours of the drawing streams as the page shows them: RGB as stored,
// colour-scheme indexes through the document's scheme.

#include "pubserver/Props.h"
#include "pubserver/officeart/Shape.h"

#include <map>
#include <optional>
#include <string>

namespace pubserver::officeart {

/// The document's colour scheme, as far as it is known. The reading
/// library resolves scheme colours of the shapes it reports; what it
/// reports for a shape whose stored colour is a scheme index tells the
/// scheme's colour at that index.
class Scheme {
public:
    /// Takes `colour` as the scheme's colour at `index`; the first one seen wins.
    void learn(unsigned index, const props::Colour &colour);
    /// The colour `ref` stands for, when known.
    std::optional<props::Colour> resolve(ColourRef ref) const;
    bool knows(unsigned index) const { return m_colours.count(index) != 0; }

private:
    std::map<unsigned, props::Colour> m_colours;
};

/// "#rrggbb".
std::string hexColour(const props::Colour &c);

} // namespace pubserver::officeart
