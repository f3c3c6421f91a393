/*
 * Runs program paths through ApplicationTitleOf and expects the file name cut at its first dot,
 * its first character kept and the rest in lower case, accented letters included.
 */
#include "app/qt/application_title.h"

#include <gtest/gtest.h>

namespace {

TEST(ApplicationTitle, ComesFromTheProgramFileName) {
    const struct {
        const char* Path;
        const char* Title;
    } cases[] = {
        {"/usr/bin/krt40-ip", "krt40-ip"}, {"/opt/tools/ADRESY.EXE", "Adresy"},
        {"Krt40-IP.v2.exe", "Krt40-ip"},   {"/a.b/KRT40", "Krt40"},
        {"nastav.ip.exe", "nastav"},       {"ŽÁDOST.EXE", "Žádost"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(krt40::ApplicationTitleOf(QString::fromUtf8(testCase.Path)).toStdString(),
                  testCase.Title);
    }
}

}  // namespace
