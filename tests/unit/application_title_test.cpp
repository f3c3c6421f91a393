// SPDX-License-Identifier: MIT
#include "app/core/application_title.h"

#include <gtest/gtest.h>

namespace {

// Checks the title made from a program's path, one row a path: the folder goes, at either kind of
// slash, the name ends at its first dot, and the first letter keeps its case while later ones
// become small, so "Krt40-IP.v2.exe" gives "Krt40-ip".
TEST(ApplicationTitle, ComesFromTheProgramFileName) {
    const struct {
        const char* Path;
        const char* Title;
    } cases[] = {
        {"/usr/bin/krt40-ip", "krt40-ip"},
        {"/opt/tools/ADRESY.EXE", "Adresy"},
        {"Krt40-IP.v2.exe", "Krt40-ip"},
        {"/a.b/KRT40", "Krt40"},
        {"nastav.ip.exe", "nastav"},
        {"ŽÁDOST.EXE", "Žádost"},
        {"C:\\Program Files\\KRT40\\KRT40-IP.EXE", "Krt40-ip"},
        {"C:\\a.b\\ADRESY.EXE", "Adresy"},
        {"ČŘĚŠŤŮÝŇĎ.EXE", "Čřěšťůýňď"},
        {"ÉÍÓÚÁ", "Éíóúá"},
        {".EXE", ""},
        {"", ""},
        // Letters beyond the Latin alphabets keep their case, and broken UTF-8 passes unchanged.
        {"ΑΒΓ.EXE", "ΑΒΓ"},
        {"X\xC4Y.EXE", "X\xC4y"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(krt40::ApplicationTitleOf(testCase.Path), testCase.Title) << testCase.Path;
    }
}

}  // namespace
