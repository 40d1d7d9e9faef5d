// Every script the modules ship, read the two ways the program reads it: from its text (a
// ".ivs" in the data or program folder) and from its compiled record in the module's data file
// in the program folder. A question that differs in any field would make the interview change
// with the place it was loaded from. The content check compares only the questions its walk
// reaches; this covers every question of every script.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "file/DataFile.h"
#include "interview/ScriptCompiler.h"
#include "interview/ScriptRecord.h"
#include "interview/ScriptText.h"
#include "support/TestSupport.h"

namespace tolvar::test {
namespace {

namespace fs = std::filesystem;

// The module data file of a script, by the module code in its name (IV_CAInterview: CA).
const std::map<std::string, std::string> kDataFiles = {{"US", "FEDERAL.DAT"}, {"CA", "CA.DAT"}, {"NY", "NY.DAT"}};

std::vector<fs::path> ShippedScripts() {
    std::vector<fs::path> scripts;
    for (const auto& module : fs::directory_iterator(SourceDir() / "modules")) {
        const fs::path folder = module.path() / "scripts";
        if (!fs::is_directory(folder)) continue;
        for (const auto& file : fs::directory_iterator(folder))
            if (file.path().extension() == ".ivs") scripts.push_back(file.path());
    }
    return scripts;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ShippedScripts, TextAndProgramFolderRecordGiveEqualQuestions) {
    const std::vector<fs::path> scripts = ShippedScripts();
    std::set<std::string> modulesSeen;
    for (const fs::path& path : scripts) {
        const std::string name = ScriptNameOfPath(path.string());
        SCOPED_TRACE(name);
        // The text against a record compiled from it here: the two encodings hold the same.
        for (const std::string& difference : CompareScriptEncodings(path.string())) ADD_FAILURE() << difference;

        // The text against the record the build put in the program folder.
        ASSERT_GE(name.size(), 5u);
        const auto dataFile = kDataFiles.find(name.substr(3, 2));
        ASSERT_NE(dataFile, kDataFiles.end()) << "no module data file for " << name;
        modulesSeen.insert(dataFile->first);
        CDataFile file;
        ASSERT_EQ(file.Open((ProgramDir() / dataFile->second).string()), CDataFile::kOpened) << dataFile->second;
        std::vector<uint8_t> record;
        ASSERT_TRUE(file.ReadRecordBytes(name, record)) << dataFile->second << " has no record " << name;

        const std::string source = ReadText(path);
        std::istringstream all(source);
        const std::vector<ScriptQuestion> questions = ReadQuestionsFromText(all, name);
        EXPECT_FALSE(questions.empty());
        for (const ScriptQuestion& listed : questions) {
            std::istringstream text(source);
            auto fromText = FindQuestionInText(text, name, listed.name);
            auto fromRecord = FindQuestionInRecord(record.data(), record.size(), name, listed.name);
            ASSERT_TRUE(fromText) << listed.name;
            ASSERT_TRUE(fromRecord) << listed.name << " is not in " << dataFile->second;
            EXPECT_FALSE(fromText->compiled) << listed.name;
            EXPECT_TRUE(fromRecord->compiled) << listed.name;
            for (const std::string& field : QuestionDifferences(*fromText, *fromRecord))
                ADD_FAILURE() << listed.name << ": the two encodings differ in " << field;
        }
    }
    // The federal module and both states ship scripts; an empty search proves nothing.
    EXPECT_EQ(modulesSeen, (std::set<std::string>{"US", "CA", "NY"}));
}

}  // namespace
}  // namespace tolvar::test
