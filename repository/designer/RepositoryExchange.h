#pragma once
// Classes and projects in the XML data files: the "Repository" section
// (a class with its repository ancestors) and the "PROJECT" section.

#include "repository/DesignClassLoader.h"

#include <memory>
#include <string>

namespace orv::core {
class TXMLNode;
}

namespace orv::repository {
class TIBaseRPSLoader;
}

namespace orv::repository::designer {

// What the exchange needs of the data manager; the data exchange fills it
// at start-up.
class IDesignerDataExchange
{
public:
    virtual ~IDesignerDataExchange() = default;
    // True when a data file is open (or the user opened one now).
    virtual bool EnsureDataFile() = 0;
    virtual core::TXMLNode* GetSection(const std::string& name) = 0;
    // Exports the object into the data file; its exchange reference.
    virtual std::string ExportObject(int id, bool withObjects, bool withGroups) = 0;
    // The local id of an exchange reference; 0 when it cannot be mapped.
    virtual int LocalObjectId(const std::string& reference) = 0;
    virtual void Log(const std::string& line) = 0;
    virtual void LogWarning(const std::string& line) = 0;
    virtual void ExportTableMaster(const std::string& masterName) = 0;
    // Called before a stored class whose code (procedures or parent) the
    // file changes is written: code from a file runs inside the program, so
    // an import that is not trusted raises here.
    virtual void ReplaceClassCode(const std::string& className) = 0;
};
std::unique_ptr<IDesignerDataExchange>& DesignerDataExchange();

// The class (upper-cased lookup) and its repository ancestors appended to
// section, each after its child; earlier elements of those classes go.
void ExportClass(IDesignClassLoader& repository, core::TXMLNode* section, const std::string& name,
                 IDesignerDataExchange& exchange);
// The same into the open data file's "Repository" section; nothing when no
// data file is open and none is chosen.
void ExportClasses(IDesignClassLoader& repository, const std::string& name);

// The project's element in the "PROJECT" section (inside its parents'
// elements); with its sub-projects and items when withContents. nullptr
// when the project does not exist.
core::TXMLNode* ExportProject(TIBaseRPSLoader& store, IDesignClassLoader& repository, int projectID,
                              bool withContents, IDesignerDataExchange& exchange);

// The "REPOSITORY" section into repository: parents before children, each
// class in a transaction of its own. A class somebody holds checked out
// stops the pass with "Cannot build class tree."; every class whose stored
// code the section changes goes through ReplaceClassCode before any class
// is written.
void ImportRepositorySection(TIBaseRPSLoader& store, const std::shared_ptr<IDesignClassLoader>& repository,
                             core::TXMLNode* section, IDesignerDataExchange& exchange);
// Only the ReplaceClassCode calls of an import of the section; nothing is written.
void CheckRepositorySection(IDesignClassLoader& repository, core::TXMLNode* section,
                            IDesignerDataExchange& exchange);
// The "PROJECT" section into repository, all of it in one transaction.
void ImportRepositoryProjects(TIBaseRPSLoader& store, IDesignClassLoader& repository, core::TXMLNode* section,
                              IDesignerDataExchange& exchange);

} // namespace orv::repository::designer
