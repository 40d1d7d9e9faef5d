#pragma once
// Finding a question of a script by name. A script is a text file named after it with ".ivs"
// (the data folder's copy first, then the program folder's), or, when there is no such file, a
// compiled record of the same name in its module's data file. The module is named by the
// script name's fourth and fifth characters and must be loaded, or there is no question.
//
// Every failure gives "no question" and shows nothing; the caller decides what follows.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "interview/ScriptQuestion.h"
#include "platform/AppPaths.h"
#include "platform/FileStatus.h"

namespace tolvar {

class CDataFile;
class ScriptLoader;

// What the loader needs of the loaded modules.
class ScriptModules {
public:
    virtual bool IsModuleLoaded(const std::string& moduleName) const = 0;
    // The module's data file, open for reading; null when it has none.
    virtual const CDataFile* GetModuleDataFile(const std::string& moduleName) const = 0;

protected:
    ~ScriptModules() = default;
};

// A lookup in an audit script does not stop at the question asked for: it walks the audit
// chain from there until a question fires. The navigator owns that walk (it keeps return
// points in its history); it loads single questions through the loader's LoadQuestion.
class AuditChainWalk {
public:
    virtual std::unique_ptr<ScriptQuestion> WalkAuditChain(const ScriptLoader& loader, const std::string& script,
                                                           const std::string& question) = 0;

protected:
    ~AuditChainWalk() = default;
};

class ScriptLoader {
public:
    ScriptLoader(AppPaths paths, const ScriptModules& modules) : paths_(std::move(paths)), modules_(&modules) {}

    // The walk used for audit scripts; without one an audit lookup loads the question asked for.
    void SetAuditChainWalk(AuditChainWalk* walk) { auditWalk_ = walk; }

    // The question as the interview sees it: for an audit script, where the audit walk settles.
    std::unique_ptr<ScriptQuestion> FindScriptQuestion(const std::string& script, const std::string& question) const;

    // Exactly the question named, from the text script or the compiled record; no audit walk.
    std::unique_ptr<ScriptQuestion> LoadQuestion(const std::string& script, const std::string& question) const;

    // The text script's file: "<script>.ivs" in the data folder, then the program folder. On a
    // case-sensitive file system a name that differs only in case is also accepted, since
    // references in condition lines arrive upper-cased. Empty when there is none.
    std::filesystem::path FindScriptFile(const std::string& script) const;

    const AppPaths& Paths() const { return paths_; }

private:
    // A text script read once and kept while its file stays the same size and age: a walk
    // looks up every page's question, and reading the whole file for each of them would make
    // a long interview slow. A file that changes is read again at its next lookup.
    struct TextScript {
        FileStamp stamp;
        std::vector<ScriptQuestion> questions;
        std::unordered_map<std::string, size_t> byName;  // upper-case name -> question
    };
    const TextScript* ReadTextScript(const std::filesystem::path& file) const;

    // A folder's ".ivs" files by upper-case name, listed again whenever the folder changes (a
    // file added, removed or renamed): every page looks its script up, and reading the whole
    // data folder, which holds the user's returns too, each time would slow every page down.
    struct ScriptFolder {
        FileStamp stamp;
        std::unordered_map<std::string, std::filesystem::path> byName;
    };
    const ScriptFolder* ListScriptFolder(const std::filesystem::path& dir) const;

    AppPaths paths_;
    const ScriptModules* modules_;
    AuditChainWalk* auditWalk_ = nullptr;
    mutable std::map<std::string, TextScript> textScripts_;  // by file path
    mutable std::map<std::string, ScriptFolder> scriptFolders_;  // by folder path
};

}  // namespace tolvar
