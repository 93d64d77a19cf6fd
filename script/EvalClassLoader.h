#pragma once

#include "script/EvalObjVMT.h"
#include "platform/base/Stream.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::script {

// A row cursor of the class store: read while not Eof, then Next.
class TDataLoader
{
public:
    virtual ~TDataLoader() = default;
    // Convert: a stored text design becomes the binary form, a compressed one
    // is inflated.
    virtual void ReadStream(const std::string& field, platform::base::TStream& stream, bool convert) = 0;
    virtual std::string ReadString(const std::string& field) = 0;
    virtual int ReadInteger(const std::string& field) = 0;
    virtual double ReadFloat(const std::string& field) = 0;
    virtual void Next() = 0;
    virtual bool Eof() = 0;
    virtual void Close() = 0;
};

// How the engine reads script classes from the class store.
class IEvalClassLoader
{
public:
    virtual ~IEvalClassLoader() = default;
    virtual std::unique_ptr<TDataLoader> ReadClass(const std::string& name, int pub, int fields) = 0;
    virtual std::unique_ptr<TDataLoader> ReadMembers(const std::string& name, int pub, int kinds) = 0;
};

// The engine's class loader, none until the host sets it.
std::shared_ptr<IEvalClassLoader>& EvalClassLoader();

TEvalObjVMT* FindEvalClass(const std::string& name);
TEvalObjVMT* LoadEvalClass(const std::string& name);
void LoadClassMembers(TEvalObjVMT* d);
void ReloadEvalClass(const std::string& name);
std::shared_ptr<TEvalObject> CreateEvalObject(const std::string& className);
TEvalObjVMT* FindObjVMT(TNativeObject* obj);
TEvalObjVMT* FindExactEvalClass(TNativeObject* obj);

// A class store held in memory, for tests and tools.
class TMemoryClassLoader : public IEvalClassLoader
{
public:
    struct Row
    {
        std::map<std::string, std::string> Fields;
    };
    void AddClass(const std::string& name, const std::string& parentName, const std::string& formData = {});
    void AddProcedure(const std::string& className, const std::string& name, const std::string& args,
                      const std::string& text, const std::string& varName = {});
    void AddObjectVariable(const std::string& className, const std::string& name, int objValue = 0);
    // Drops the class's members (before storing a changed class).
    void ClearMembers(const std::string& className);
    void RemoveClass(const std::string& className);

    std::unique_ptr<TDataLoader> ReadClass(const std::string& name, int pub, int fields) override;
    std::unique_ptr<TDataLoader> ReadMembers(const std::string& name, int pub, int kinds) override;
    int ReadClassCalls = 0;

private:
    struct ClassRows
    {
        Row ClassRow;
        std::vector<Row> Members;
    };
    std::map<std::string, ClassRows> m_classes;  // by upper-cased name
};

} // namespace orv::script
