// The texts of the directory's error ids and the last error.
#include <map>
#include <string>

#include "CommonUnits/common_units_api.h"

namespace NS_CU {

class CRError {
public:
    // The table is created on first use. MyInit fills it right after construction, so a lookup
    // made through this function already has its texts.
    static CRError* GetInstance() {
        if (!m_pInst) {
            m_pInst = new CRError;
            m_pInst->MyInit();
        }
        return m_pInst;
    }
    // Deleting a null pointer does nothing, so a second call is harmless. With the pointer nulled,
    // the next GetInstance builds a new table whose last id is 0 again.
    static void ReleaseInstance() {
        delete m_pInst;
        m_pInst = nullptr;
    }
    // The ids have gaps, so an id between two rows, such as -6, gives "Undefined Error!", and so
    // does 0.
    std::string RGetStringByErrorId(int id) const {
        auto it = m_texts.find(id);
        return it == m_texts.end() ? "Undefined Error!" : it->second;
    }
    // Unlike RGetStringByErrorId, an id without a row gives an empty string here. That is the
    // result until SetErrorId stores a listed id, since m_lastId starts at 0.
    std::string RGetErrorInfo() const {
        auto it = m_texts.find(m_lastId);
        return it == m_texts.end() ? std::string() : it->second;
    }
    // Stores the id without checking it against the table and returns the one it replaces, so a
    // caller can put the old id back. On a new table SetErrorId(-3) returns 0, and RGetErrorInfo
    // then gives "Invalid group id!".
    int SetErrorId(int id) {
        int previous = m_lastId;
        m_lastId = id;
        return previous;
    }

private:
    void MyInit() {
        m_texts = {
            {-1, "Group name already existed!"},
            {-2, "Contact name already existed!"},
            {-3, "Invalid group id!"},
            {-4, "Group not existed!"},
            {-5, "Contact not existed!"},
            {-7, "Contact list is full!"},
            {-8, "Sorry,Only 30 Blacklists are allowed!"},
            {-9, "Group list is full!"},
            {-10, "Contact is not local!"},
            {-12, "Contact is not black!"},
            {-13, "Contact is syncing!"},
            {-50, "Fail to alloc memory!"},
            {-100, "Args Error!"},
        };
    }
    std::map<int, std::string> m_texts;
    int m_lastId = 0;
    static CRError* m_pInst;
};

CRError* CRError::m_pInst = nullptr;

}  // namespace NS_CU

std::string CommonUnits_RGetStringByErrorId(int id) {
    NS_CU::CRError* table = NS_CU::CRError::GetInstance();
    return table ? table->RGetStringByErrorId(id) : "Undefined Error!";
}

std::string CommonUnits_GetErrorInfo() {
    NS_CU::CRError* table = NS_CU::CRError::GetInstance();
    return table ? table->RGetErrorInfo() : "Undefined Error!";
}

int CommonUnits_SetErrorId(int id) {
    NS_CU::CRError* table = NS_CU::CRError::GetInstance();
    return table ? table->SetErrorId(id) : 0;
}
