// Puts the process under a German locale (decimal comma) for the life of the object, in both the
// C library and Qt, so that tests show that numbers in text never follow the locale.
#pragma once

#include "TestSupport.h"

#include <QLocale>

#include <clocale>
#include <cstdlib>
#include <string>

namespace TessamoTest {

class DecimalCommaLocale {
public:
    DecimalCommaLocale()
    {
        mSavedQt = QLocale();
        mSavedC = std::setlocale(LC_ALL, nullptr);
        mActive = TrySet() || (BuildLocale() && TrySet());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_ALL, mSavedC.c_str());
        QLocale::setDefault(mSavedQt);
    }
    // True when the C library's locale writes a decimal comma.
    bool Active() const { return mActive; }

private:
    static bool TrySet()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE.ISO-8859-1"}) {
            if (std::setlocale(LC_ALL, name) != nullptr)
                return *std::localeconv()->decimal_point == ',';
        }
        return false;
    }
    // Machines without a generated German locale: compile one into the test's own folder.
    static bool BuildLocale()
    {
        const std::string root = MakeTempFolder("locale");
        // -c: warnings about the locale source do not stop the build; setlocale then tells.
        const std::string command =
            "localedef -c -i de_DE -f UTF-8 '" + root + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1)
            return false;
        ::setenv("LOCPATH", root.c_str(), 1);
        return true;
    }

    QLocale mSavedQt;
    std::string mSavedC;
    bool mActive = false;
};

} // namespace TessamoTest
