// Callback registration: member functions bound to a kind of callback (CCallback) or to the
// result of one asynchronous call (CCallResult). Both run only inside SteamAPI_RunCallbacks.
#pragma once

#include "platform/steam/steam_types.h"

class CSteamClient;

class CCallbackBase {
 public:
  CCallbackBase() = default;
  CCallbackBase(const CCallbackBase&) = delete;
  CCallbackBase& operator=(const CCallbackBase&) = delete;
  virtual ~CCallbackBase() = default;
  // A callback of this object's kind.
  virtual void Run(void* param) = 0;
  // The result of the call this object waits for.
  virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;
  int GetICallback() const { return m_iCallback; }
  bool IsRegistered() const { return m_client != nullptr; }

 protected:
  int m_iCallback = 0;

 private:
  friend class CSteamClient;
  CSteamClient* m_client = nullptr;  // the user it is registered with
};

// Registration with the current user (see steam_client.h). A callback registers for every
// record of its kind; a call result for one call. Unregistering twice does nothing.
void SteamAPI_RegisterCallback(CCallbackBase* callback, int iCallback);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);

// Calls obj->func for every record of kind P, from construction (or Register) until
// destruction (or Unregister).
template <class T, class P>
class CCallback : public CCallbackBase {
 public:
  typedef void (T::*Func)(P*);
  CCallback() { m_iCallback = P::k_iCallback; }
  CCallback(T* obj, Func func) : CCallback() { Register(obj, func); }
  ~CCallback() override { Unregister(); }
  void Register(T* obj, Func func) {
    if (!obj || !func) return;
    Unregister();
    m_obj = obj;
    m_func = func;
    SteamAPI_RegisterCallback(this, P::k_iCallback);
  }
  void Unregister() {
    if (IsRegistered()) SteamAPI_UnregisterCallback(this);
  }
  void Run(void* param) override { (m_obj->*m_func)(static_cast<P*>(param)); }
  void Run(void* param, bool, SteamAPICall_t) override { Run(param); }

 private:
  T* m_obj = nullptr;
  Func m_func = nullptr;
};

// Holds at most one pending call: Set with a new call cancels the previous one, whose result
// is then never delivered.
template <class T, class P>
class CCallResult : public CCallbackBase {
 public:
  typedef void (T::*Func)(P*, bool);
  CCallResult() { m_iCallback = P::k_iCallback; }
  ~CCallResult() override { Cancel(); }
  void Set(SteamAPICall_t call, T* obj, Func func) {
    Cancel();
    if (call == k_uAPICallInvalid || !obj || !func) return;
    m_call = call;
    m_obj = obj;
    m_func = func;
    SteamAPI_RegisterCallResult(this, call);
  }
  bool IsActive() const { return m_call != k_uAPICallInvalid; }
  void Cancel() {
    if (m_call != k_uAPICallInvalid) SteamAPI_UnregisterCallResult(this, m_call);
    m_call = k_uAPICallInvalid;
  }
  void Run(void*) override {}
  void Run(void* param, bool ioFailure, SteamAPICall_t call) override {
    if (call != m_call || call == k_uAPICallInvalid) return;
    m_call = k_uAPICallInvalid;
    (m_obj->*m_func)(static_cast<P*>(param), ioFailure);
  }

 private:
  SteamAPICall_t m_call = k_uAPICallInvalid;
  T* m_obj = nullptr;
  Func m_func = nullptr;
};
