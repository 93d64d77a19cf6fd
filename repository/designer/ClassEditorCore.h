#pragma once
// The class editor without its window: the open classes, reading a class
// with its parents and its designer from the repository, saving it back in
// one transaction, and the hub that the System Designer and the designers
// reach it through.

#include "repository/DesignClassLoader.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/SysDesigner.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::repository::designer {

// The store's transaction for one write: rolled back unless committed.
class TRepositoryWrite
{
public:
    explicit TRepositoryWrite(IDesignClassLoader& repository) : m_repository(repository)
    {
        m_repository.StartTransaction();
    }
    ~TRepositoryWrite()
    {
        if (m_done)
            return;
        try {
            m_repository.Rollback();
        } catch (...) {
            // The first error is the one the caller sees.
        }
    }
    TRepositoryWrite(const TRepositoryWrite&) = delete;
    TRepositoryWrite& operator=(const TRepositoryWrite&) = delete;
    void Commit()
    {
        m_repository.Commit();
        m_done = true;
    }

private:
    IDesignClassLoader& m_repository;
    bool m_done = false;
};

// One class open in the class editor, or held as the parent of one.
class TMyObjText : public TClassContainer
{
public:
    std::shared_ptr<IDesignClassLoader> Repository;
    std::string Notes;
    std::string ParentName;
    std::function<void()> OnChanged;

    void Changed() override
    {
        if (OnChanged)
            OnChanged();
    }
};

enum class TSaveAnswer { Yes, No, Cancel };

// What the window does for the core: show, ask, and hand over edits that
// are still in its controls.
class IClassEditorView
{
public:
    virtual ~IClassEditorView() = default;
    // The source editor's text and the variables list into the current class.
    virtual void CommitEditBuffer() {}
    // objText became current (nullptr: none); its content may have changed.
    virtual void ClassShown(TMyObjText* objText) {}
    virtual void ClassListChanged() {}
    // The last open class was closed.
    virtual void AllClassesClosed() {}
    virtual void ProcedureGroupsRenamed(TMyObjText* objText) {}
    // The wait cursor while a class is written (on), the one before again
    // however the writing ended (off).
    virtual void ShowBusy(bool on) {}
    virtual TSaveAnswer AskSave(const std::string& question) = 0;
    virtual bool Confirm(const std::string& question) = 0;
    virtual void ShowError(const std::string& text) = 0;
};

class TClassEditorCore
{
public:
    struct TEntry
    {
        std::string Caption;  // the name as it was opened
        std::shared_ptr<TMyObjText> Obj;
    };

    explicit TClassEditorCore(IClassEditorView* view);
    ~TClassEditorCore();
    TClassEditorCore(const TClassEditorCore&) = delete;
    TClassEditorCore& operator=(const TClassEditorCore&) = delete;

    // Opens the class (or selects it when it is open already) and makes it
    // current; nullptr when the repository has no such class.
    TMyObjText* OpenClass(const std::shared_ptr<IDesignClassLoader>& repository, const std::string& className,
                          bool readOnly);
    // The class with its parent chain and its designer; a container that is
    // live already is shared.
    std::shared_ptr<TMyObjText> LoadClass(const std::shared_ptr<IDesignClassLoader>& repository,
                                          const std::string& name, bool readOnly);

    const std::vector<TEntry>& Classes() const { return m_classes; }
    TMyObjText* Current() const { return m_current; }
    void ShowClass(TMyObjText* objText);

    // Yes: saved; No: not saved; Cancel: the caller stops.
    TSaveAnswer SaveClass(bool ask, TMyObjText* objText);
    void SaveClassToRepository(TMyObjText* objText);
    void RemoveClass(TMyObjText* objText);
    // Asks about every modified class in order; false (all kept open) on
    // Cancel, else every class is closed.
    bool CloseAll();

    TMyObjText* FindObjText(const IDesignClassLoader* repository, const std::string& className) const;
    TMyObjText* FindObjTextByDesigner(const IKestrinClassInterface* designer) const;

    // Reads the class again from its repository into the same container,
    // dropping unsaved edits; open classes derived from it read their
    // designs again over the new ancestor.
    void ReloadClass(TMyObjText* objText);
    // Open classes derived from objText read their designs again; the one
    // shown is shown anew (itself too when itselfChanged).
    void ReloadDescendants(TMyObjText* objText, bool itselfChanged);
    // After a class was committed: containers of that name that are only
    // held as parents (or open and unmodified) follow the repository.
    // stillEditing (committed with Keep Edit): the open class stays as it
    // is, its designer too, and only its descendants follow.
    void RefreshClass(const IDesignClassLoader* repository, const std::string& className, bool stillEditing = false);

    // A new class procedure; refuses an empty or a taken name.
    TFunctionRec* NewProc(TMyObjText* objText, const std::string& name, const std::string& varName,
                          const std::string& args, const std::string& text,
                          platform::component::TComponent* component = nullptr);
    // Refuses an empty variable name or one another variable has.
    static void CheckVariableName(const TMyObjText* objText, const std::string& name, int ownIndex = -1);

    IClassEditorView* View() const { return m_view; }

private:
    void KeepTypedText();
    void ReadInto(TMyObjText& obj, bool readOnly);
    void BindComponents(TMyObjText& obj);

    IClassEditorView* m_view;
    std::vector<TEntry> m_classes;
    TMyObjText* m_current = nullptr;
};

// The hub on the class editor.
class TSysDesigner : public TCustomSysDesigner
{
public:
    explicit TSysDesigner(std::function<TClassEditorCore*()> editor) : m_editor(std::move(editor)) {}

    void ComponentsRenamed(IKestrinClassInterface* designer) override;
    void PrepareCommit(IDesignClassLoader* repository, const std::string& className, bool keepEdit) override;
    void CloseClass(IDesignClassLoader* repository, const std::string& className) override;
    void UndoClass(IDesignClassLoader* repository, const std::string& className) override;
    void CloseObjText(TClassContainer* objText) override;
    void SaveDesigner(IKestrinClassInterface* designer) override;
    void RefreshDesigner(IKestrinClassInterface* designer) override;
    IKestrinClassInterface* GetCurrentDesigner() override;

private:
    // nullptr while the class editor does not exist.
    std::function<TClassEditorCore*()> m_editor;
};

} // namespace orv::repository::designer
