#pragma once
// Turns a track's score into the bytes of its module file, at the album's loudness.
#include <cstdint>
#include <ostream>
#include <vector>

#include "songs/album.h"

namespace album {

// Instruments no note plays are left out, and the samples only they held. Samples stay 16-bit while the file fits the
// size a module may take (it::largestModuleBytes, less a margin); beyond it the largest
// samples are stored in 8 bits. The module's mix volume is chosen so the song plays at the album's loudness: the song is
// rendered once at a reference mix volume and, since the mix volume scales the output
// linearly, the final value follows from the measured loudness, held back where the peak
// would rise above the ceiling. Deterministic; throws when the song cannot be written.
// `log`, when given, receives one line of figures.
std::vector<std::uint8_t> generate(const Track& track, std::ostream* log = nullptr);

}  // namespace album
