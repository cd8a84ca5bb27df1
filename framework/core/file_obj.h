// CFileObj: a top-level object, stored as one record of the object database. Beyond the
// object it keeps its state towards the database (modified, never stored, temporary,
// clone), the pointer attributes that refer to it, the function API's references and the
// cache of referenced answers, and it saves, saves under a new name and closes itself.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "framework/core/sub_obj.h"
#include "framework/util/xml_dom.h"

class CFileSys;

/// Flags of CFileObj::CloseView.
enum CloseViewFlags : int {
    CV_ASK_MODIFIED = 0x1,       ///< ask even when the file is only modified
    CV_CLOSE_TEMPORARY = 0x8,    ///< a temporary file may close
    CV_IGNORE_API = 0x10,        ///< close although the function API holds the file
    CV_OVERRIDE_NOCLOSE = 0x20,  ///< override the type's no-close rule
    CV_DELETE_MODE_2 = 0x100,    ///< close through DeleteFile with 2 instead of 3
    CV_KEEP_OPEN = 0x200,        ///< close the view only
    CV_FORCE = 0x400,            ///< close although other files refer to it
    CV_CLOSE_LAZY = 0x1000,      ///< a lazily kept file may close
};

/// The largest API reference count of a valid file handle.
inline constexpr int kMaxApiRefCount = 9999;

class CFileObj : public CSubObj {
public:
    /// A file of a type under its full name, with the object flags of NewFileObj; never
    /// stored, not modified, not temporary, not a clone.
    CFileObj(COrvixCore* core, const std::string& typeName, const std::string& fullName, int flags);
    ~CFileObj() override;

    /// The owner's file, or this file when it has no owner.
    CSubObj* GetFile() override;
    /// Closes the view and, when possible, the file: 0 stays open, 1 closed or reloaded, 2
    /// cancelled.
    int CloseView(int flags) override;
    /// The full name.
    std::string GetTitle() override;
    int GetDataScience() override { return m_dataScience; }
    bool IsFile() const override { return true; }
    /// Stores the flag; a change is told to every referrer (Changed (0)).
    void SetModified(int modified) override;

    /// Gives a never-stored file of a saved file type its placeholder node in the database
    /// when no record holds its name; the file remembers the placeholder it made.
    void SyncNode();
    /// The name of the placeholder record this file made; empty when it made none.
    const std::string& PlaceholderName() const { return m_placeholder; }
    void ForgetPlaceholder() { m_placeholder.clear(); }
    /// Saves under a name the user chooses from newPath; the name saved under, else empty.
    std::string SaveAs(const char* newPath);
    /// Runs the engine, then stores the file under fullName with the save flags.
    bool Save(const char* fullName, int flags);
    /// The save-as command: 0x1 offers to replace references, 0x10 makes it a move.
    bool SaveAsLogged(int flags);
    /// The save question: 6 (Yes), 7 (No) or 2 (Cancel); Yes saves the file.
    int AskSave(int flags);
    /// Asks whether to delete the file; Yes, or no answer, deletes its stored record.
    void DeleteAsk();
    /// Stores an answer of CAttr::IsReferenced (null attr empties the cache); 1 stored.
    int CacheReferenced(CAttr* attr, int flags, int value);
    /// The cached answer for the attribute and flags: 0 or 1, -1 when none.
    int CachedReferenced(CAttr* attr, int flags) const;
    /// Clears every pointer entry of the referrers that holds this file.
    void DropReferences();

    /// Pointer attributes that refer to the file, with their counts.
    CBag<CAttr*>& Referrers() { return m_referrers; }
    /// How many of the referrers are upward pointers.
    int& UpwardReferrers() { return m_upwardReferrers; }
    /// Only upward pointers, or none, refer to the file.
    bool IsUnreferenced() const { return m_referrers.GetCount() == m_upwardReferrers; }

    const std::string& GetFullName() const { return m_fileName; }
    void SetFullName(const std::string& name) { m_fileName = name; }
    bool IsTemporary() const { return m_temporary != 0; }
    void SetTemporary(bool on) { m_temporary = on ? 1 : 0; }
    bool IsClone() const { return m_clone != 0; }
    void SetClone(bool on) { m_clone = on ? 1 : 0; }
    bool IsNeverStored() const { return m_neverStored != 0; }
    void SetNeverStored(bool on) { m_neverStored = on ? 1 : 0; }
    /// References held by the function API.
    int& ApiRefCount() { return m_apiRefCount; }
    bool HasView() const { return m_view != nullptr; }
    /// The type's flags (0 for a type the catalog does not know).
    unsigned TypeFlags() const;

    /// The element of an attribute's concurrent data the file keeps; null when none.
    CXmlNode* ConcurDataElement(const CAttr* attr) const;
    /// Keeps the attribute's stored values (its data element) unless the file keeps some
    /// already.
    void KeepConcurData(CAttr* attr);
    /// Forgets the attribute's concurrent data.
    void DropConcurData(const CAttr* attr) { m_concurData.erase(attr); }

private:
    CFileSys* FileSys() const;
    /// Closes the file and opens its name again from the database, so that the files that
    /// refer to it see its stored state; the reopened file.
    CFileObj* Reload();
    /// Every other open file walks its pointer attributes over this file's name, so that the
    /// objects they reach are resolved while this file still exists.
    void WalkDependenciesOfOthers();
    /// Writes an empty app element with the encoded full name to the command log.
    void LogFileElement(const char* element, const char* tag) const;

    unsigned char m_temporary = 0;
    unsigned char m_clone = 0;
    unsigned char m_neverStored = 1;
    std::string m_placeholder;
    CBag<CAttr*> m_referrers;
    int m_upwardReferrers = 0;
    int m_apiRefCount = 0;
    std::unique_ptr<RMap<CAttr*, int>> m_referencedCache;
    CXmlDocument m_concurDocument;  ///< owns the concurrent-data elements
    std::map<const CAttr*, std::unique_ptr<CXmlNode>> m_concurData;
};

/// What an object answers as a file: false, null or 0 for an object that is no file object.
bool FileIsClone(CSubObj* object);
bool FileIsTemporary(CSubObj* object);
/// The pointer attributes that refer to the file, with their counts.
CBag<CAttr*>* FileReferrers(CSubObj* object);
/// How many of the file's referrers are upward pointers.
int FileUpwardReferrers(CSubObj* object);
