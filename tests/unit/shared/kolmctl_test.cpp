/*
 * Drives RunKolmctl, the command-line tool's entry point, with table-driven argument lists and
 * checks its exit code, standard output, error text and the settings file left on disk. Each
 * KolmctlCase runs in a fresh TempFolder: its fileBefore is written as KolmSkype.ini, placeholders
 * in its arguments become real paths, and output goes into string streams rather than the console.
 * Two further tests check which folder is used when no --file is given: the home variable before
 * the program folder, and a settings file created from the template found in the folder.
 */
#include "kolmctl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace kolm::tools {
namespace {

using shared::testing::ReadBytes;
using shared::testing::TempFolder;
using shared::testing::WriteBytes;

// In arguments and expected texts "{file}" stands for <folder>/KolmSkype.ini and "{folder}" for the
// test's folder, which is also the program folder unless a case says otherwise.
struct KolmctlCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string fileBefore;  // empty: no file
    // Expected return of RunKolmctl: the cases use 0 for success, 1 when the file cannot be
    // written and 2 for a refused command line.
    int exitCode;
    // Compared whole, except in the Help case, where only this prefix is checked.
    std::string out;
    std::string errContains;  // empty: nothing may be written to err
    std::string fileAfter;    // empty: the file is as before
};

// Lets GoogleTest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const KolmctlCase& c, std::ostream* out) { *out << c.name; }

// Shared by most cases: Get finds RING2VM under lower-case names, GREETING tests the stripping of
// quotes, and N's leading spaces and trailing letters test the integer parse, which gives 42.
const std::string kFile = "[VM]\nRING2VM=12\nGREETING=\"a b.wav\"\nN=  42abc\n";

const KolmctlCase kCases[] = {
    {"Get", {"--file", "{file}", "get", "vm", "ring2vm"}, kFile, 0, "12\n", "", ""},
    {"GetUnquotes", {"--file", "{file}", "get", "VM", "GREETING"}, kFile, 0, "a b.wav\n", "", ""},
    {"GetMissingGivesDefault", {"--file", "{file}", "get", "VM", "NONE", "dflt"}, kFile, 0, "dflt\n", "", ""},
    {"GetMissingWithoutDefaultIsEmpty", {"--file", "{file}", "get", "VM", "NONE"}, kFile, 0, "\n", "", ""},
    {"GetCutsLikeTheProfileFunctions", {"--file", "{file}", "get", "VM", "L"},
     "[VM]\nL=" + std::string(400, 'q') + "\n", 0, std::string(259, 'q') + "\n", "", ""},
    {"GetFromMissingFile", {"--file", "{folder}/none.ini", "get", "VM", "A", "d"}, "", 0, "d\n", "", ""},
    {"GetInt", {"--file", "{file}", "getint", "VM", "N", "7"}, kFile, 0, "42\n", "", ""},
    {"GetIntMissing", {"--file", "{file}", "getint", "VM", "NONE", "-7"}, kFile, 0, "-7\n", "", ""},
    {"GetIntNeedsNumericDefault", {"--file", "{file}", "getint", "VM", "N", "x"}, kFile, 2, "", "not an integer", ""},
    {"Set", {"--file", "{file}", "set", "VM", "RING2VM", "5"}, kFile, 0, "", "",
     "[VM]\nRING2VM=5\nGREETING=\"a b.wav\"\nN=  42abc\n"},
    {"SetCreatesFile", {"--file", "{file}", "set", "VM", "CALLNUM", "0,1#"}, "", 0, "", "", "[VM]\nCALLNUM=0,1#\n"},
    {"Delete", {"--file", "{file}", "delete", "VM", "N"}, kFile, 0, "", "",
     "[VM]\nRING2VM=12\nGREETING=\"a b.wav\"\n"},
    {"SetIntoMissingFolderFails", {"--file", "{folder}/no/KolmSkype.ini", "set", "VM", "A", "1"}, "", 1, "",
     "cannot write", ""},
    {"SetRefusesLineBreak", {"--file", "{file}", "set", "VM", "A", "1\n[X]"}, kFile, 2, "", "line breaks", ""},
    {"RefusesBadKey", {"--file", "{file}", "set", "VM", "A=B", "1"}, kFile, 2, "", "not a key name", ""},
    {"RefusesBadSection", {"--file", "{file}", "get", "V]M", "A"}, kFile, 2, "", "not a section name", ""},
    {"HomeFolder", {"--home", "{folder}", "get", "VM", "RING2VM"}, kFile, 0, "12\n", "", ""},
    {"ProgramFolderByDefault", {"getint", "VM", "RING2VM", "0"}, kFile, 0, "12\n", "", ""},
    {"Help", {"--help"}, "", 0, "usage: kolmctl", "", ""},
    {"NoCommand", {}, "", 2, "", "no command", ""},
    {"OptionWithoutValue", {"--file"}, "", 2, "", "--file needs a value", ""},
    {"UnknownOption", {"--verbose", "get", "VM", "A"}, "", 2, "", "unknown option", ""},
    {"HomeAndFileTogether", {"--home", "{folder}", "--file", "{file}", "get", "VM", "A"}, "", 2, "", "exclude", ""},
    {"UnknownCommand", {"put", "VM", "A", "1"}, "", 2, "", "unknown command", ""},
    {"TooFewOperands", {"set", "VM", "A"}, "", 2, "", "number of operands", ""},
    {"TooManyOperands", {"delete", "VM", "A", "B"}, "", 2, "", "number of operands", ""},
};

// Replaces every occurrence of each token, resuming the search after the inserted text so a path
// is not rescanned; with folder /tmp/kolm-shared-ab12Cd, "{folder}/none.ini" becomes
// "/tmp/kolm-shared-ab12Cd/none.ini".
std::string Substitute(std::string text, const std::filesystem::path& folder) {
    const std::pair<std::string, std::string> tokens[] = {{"{file}", (folder / "KolmSkype.ini").string()},
                                                          {"{folder}", folder.string()}};
    for (const auto& [token, replacement] : tokens) {
        for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + replacement.size())) {
            text.replace(at, token.size(), replacement);
        }
    }
    return text;
}

class Kolmctl : public ::testing::TestWithParam<KolmctlCase> {};

TEST_P(Kolmctl, DoesWhatTheCommandLineSays) {
    const KolmctlCase& c = GetParam();
    TempFolder folder;
    // Must be the same path that {file} expands to, since the case's contents are written and read
    // back here.
    const std::filesystem::path file = folder / "KolmSkype.ini";
    if (!c.fileBefore.empty()) {
        WriteBytes(file, c.fileBefore);
    }
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        arguments.push_back(Substitute(argument, folder.path()));
    }
    std::ostringstream out;
    std::ostringstream err;
    // No home variable, and the test folder as program folder, so cases without --file or --home
    // use the file written above.
    const int exitCode = RunKolmctl(arguments, KolmctlEnvironment{"", folder.path()}, out, err);

    EXPECT_EQ(exitCode, c.exitCode);
    // The usage text is long, so only its start is fixed.
    if (c.name == std::string("Help")) {
        EXPECT_TRUE(out.str().starts_with(c.out)) << out.str();
    } else {
        EXPECT_EQ(out.str(), c.out);
    }
    if (c.errContains.empty()) {
        EXPECT_EQ(err.str(), "");
    } else {
        const std::string message = err.str();
        EXPECT_NE(message.find(c.errContains), std::string::npos) << message;
        // An error must be exactly one line, whatever its cause.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << "one line: " << message;
    }
    // An empty fileAfter means unchanged; when fileBefore is empty too, the file must be absent or
    // empty, because a missing file reads as "" here.
    const std::string expectedAfter = c.fileAfter.empty() ? c.fileBefore : c.fileAfter;
    EXPECT_EQ(std::filesystem::exists(file) ? ReadBytes(file) : "", expectedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, Kolmctl, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both folders hold a file with a different value for A, so the output shows which one was read.
TEST(KolmctlInstallationFolder, HomeVariableComesBeforeTheProgramFolder) {
    TempFolder home;
    TempFolder programFolder;
    WriteBytes(home / "KolmSkype.ini", "[VM]\nA=home\n");
    WriteBytes(programFolder / "KolmSkype.ini", "[VM]\nA=program\n");
    const std::vector<std::string> arguments = {"get", "VM", "A"};
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunKolmctl(arguments, KolmctlEnvironment{home.path().string(), programFolder.path()}, out, err), 0);
    EXPECT_EQ(out.str(), "home\n");
}

// KolmctlEnvironment{} gives neither a home variable nor a program folder, so --home alone
// decides; get must first copy the template into KolmSkype.ini byte for byte and then read from
// it.
TEST(KolmctlInstallationFolder, SettingsFileIsCreatedFromTheTemplate) {
    TempFolder install;
    WriteBytes(install / "_KolmSetup.dll", "[CUSTOMER]\nPRODUCT=Orvane Pavrin\n");
    const std::vector<std::string> arguments = {"--home", install.path().string(), "get", "CUSTOMER", "PRODUCT"};
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunKolmctl(arguments, KolmctlEnvironment{}, out, err), 0);
    EXPECT_EQ(out.str(), "Orvane Pavrin\n");
    EXPECT_EQ(ReadBytes(install / "KolmSkype.ini"), "[CUSTOMER]\nPRODUCT=Orvane Pavrin\n");
}

}  // namespace
}  // namespace kolm::tools
