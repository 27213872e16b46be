// The zero-touch wizard: which page follows a softkey, and the checks that
// need logic (network wait, reboot after changed network settings, redirect).
#pragma once

#include <map>
#include <string>

class CZeroController {
public:
    static CZeroController* GetInstance();
    // The controller when it exists (null otherwise); never creates one.
    static CZeroController* Existing() { return m_pZeroController; }
    static void ReleaseInstance();

    void Init();
    void InitAction();
    void UnInit();
    void UnitAction();
    bool IsZeroLaunched() const { return m_bLaunched; }
    void SetZeroLaunched(bool launched) { m_bLaunched = launched; }
    // False while "ForbidZeroSwitch" is set.
    bool IsZeroEnable() const;

    void Enter();
    void EnterNextStage(const std::string& page, const std::string& action);
    std::string GetNextPage(const std::string& page, const std::string& action) const;
    void EnterPage(const std::string& page);
    int DoSpecialCheck(const std::string& page, const std::string& action);
    int ProcessRedirectAction(const std::string& page, const std::string& action);
    int ProcessRedirect();
    void ProcessReboot();
    void SetRedirectData(std::string user, std::string password);
    void Exit();

private:
    CZeroController();
    ~CZeroController();
    CZeroController(const CZeroController&) = delete;
    CZeroController& operator=(const CZeroController&) = delete;

    // Page name -> softkey action -> next page.
    std::map<std::string, std::map<std::string, std::string>> m_mapPageAction;
    bool m_bLaunched = false;
    static CZeroController* m_pZeroController;
};
