#pragma once

// Switches the process to a locale whose decimal point is a comma while in
// scope, as a desktop with such a language does to a running program. When no
// such locale is installed, one is compiled with localedef into a temporary
// folder and reached through LOCPATH. ok() is false (and why() says why) only
// when neither works.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testing_support {

class CommaLocale {
public:
    CommaLocale()
    {
        if (const char* current = std::setlocale(LC_ALL, nullptr))
            saved_ = current;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
            if (use(name))
                return;
        }
        compileOne();
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, saved_.c_str());
        if (!folder_.empty()) {
            ::unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

private:
    bool use(const char* name)
    {
        if (!std::setlocale(LC_ALL, name))
            return false;
        const lconv* conventions = std::localeconv();
        if (conventions && std::string(conventions->decimal_point) == ",") {
            ok_ = true;
            return true;
        }
        std::setlocale(LC_ALL, saved_.c_str());
        return false;
    }

    void compileOne()
    {
        folder_ = std::filesystem::temp_directory_path() / ("vyre-locale-" + std::to_string(::getpid()));
        std::error_code ignored;
        std::filesystem::create_directories(folder_, ignored);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ::setenv("LOCPATH", folder_.c_str(), 1);
        if (!use("de_DE.UTF-8"))
            why_ =
                "no locale with a decimal comma is installed, and localedef could not build de_DE.UTF-8 "
                "(exit status " +
                std::to_string(status) + "; install the Debian package 'locales')";
    }

    std::string saved_ = "C";
    std::filesystem::path folder_;
    bool ok_ = false;
    std::string why_;
};

} // namespace testing_support
