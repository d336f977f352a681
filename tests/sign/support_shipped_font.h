#pragma once
// Builds drawn with the font that ships with the tests (tests/fixtures/TessalyFive.bdf, written
// by tools/make_test_font.py), so that files and frames do not move with the fonts a machine has.
#include "sign/SignBuild.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace sign::testing {

// The shipped face: 5x7 glyphs in a 6 x 8 cell, drawn 8 pixels high at the start-up size.
inline const QString ShippedFamily = QStringLiteral("Tessaly Five");
inline const QString ShippedFontFile = QStringLiteral(MARQUELL_SOURCE_DIR "/tests/fixtures/TessalyFive.bdf");

// A home folder of this run whose user font folder holds the shipped font, in place before the
// process first looks for fonts; it stays for the whole run, as the font layer keeps its faces.
class ShippedFont : public ::testing::Test {
protected:
    static void SetUpTestSuite();

private:
    static std::unique_ptr<QTemporaryDir> home_;
};

// The settings the command line gives a single message when only the effect, the panels and the
// text are chosen, drawn in the shipped font; everything else keeps its start-up value.
SignSettings ShippedFontSign(const QString& effect, int widthPanels, int heightPanels, const QString& text);

} // namespace sign::testing
