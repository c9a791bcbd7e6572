#pragma once
// The upper halves of the vector registers, which SSE arithmetic on the same thread trips over.
//
// Qt 6.4's string hash (its VAES path, behind every QHash/QSet lookup by string) and its AVX2 image
// fill (every QImage::fill, every chart redraw) return without a vzeroupper, so the GUI thread spends
// most of its time with the upper halves of the YMM registers marked in use. On such a processor
// each SSE instruction then carries a dependency on those halves: the evaluation, stress sweeps and
// the spectrum ran up to five times slower once a QApplication had started. The state comes back
// with nearly every event, so a one-off clear at start-up does not hold; each calculation clears it
// where it starts instead.

// Marks the upper halves as unused (vzeroupper) on processors with AVX; nothing on the others, which
// lack both the instruction and the slow-down. Costs a cycle or so.
void ClearUpperVectorState() noexcept;
