// The shape every settings page shares: one controller per page, created on
// first use, owning its stateless model.
#pragma once

#include <mutex>
#include <string>

#include "setting_common.h"

namespace NS_SETTING {

// Controller is the page's class (deriving from this, no virtual calls);
// Model is its page model, or void for a page without one. The first
// creation is safe against a simultaneous first call on another thread.
template <class Controller, class Model>
class CPageController {
public:
    static Controller* GetInstance() {
        std::lock_guard<std::mutex> lock(Mu());
        if (m_pInst == nullptr) {
            m_pInst = new Controller();
            m_pInst->MyInit();
        }
        return m_pInst;
    }

    static void ReleaseInstance() {
        std::lock_guard<std::mutex> lock(Mu());
        if (m_pInst == nullptr) return;
        m_pInst->MyFinal();
        delete m_pInst;
        m_pInst = nullptr;
    }

    // The instance when it exists; never creates one.
    static Controller* Existing() { return m_pInst; }

    bool MyInit() {
        if (m_pModel == nullptr) m_pModel = new Model();
        return m_pModel != nullptr;
    }

    bool MyFinal() {
        delete m_pModel;
        m_pModel = nullptr;
        return m_pModel == nullptr;
    }

    std::string GetTitleByClickAction(const std::string& action) const {
        return action.empty() ? std::string() : NS_SETTING::GetTitleByClickAction(action);
    }

    bool GetPageMenuListByClickAction(MenuItemListData* list, const std::string& action) const {
        if (action.empty() || list == nullptr) return false;
        return NS_SETTING::GetPageMenuListByClickAction(list, action);
    }

protected:
    CPageController() = default;
    ~CPageController() = default;
    CPageController(const CPageController&) = delete;
    CPageController& operator=(const CPageController&) = delete;

    Model* m_pModel = nullptr;

private:
    static std::mutex& Mu() {
        static std::mutex mu;
        return mu;
    }
    static Controller* m_pInst;
};

template <class Controller, class Model>
Controller* CPageController<Controller, Model>::m_pInst = nullptr;

// A page without model: the same life, nothing to create.
struct NoModel {};

}  // namespace NS_SETTING
