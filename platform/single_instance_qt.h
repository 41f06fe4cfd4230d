#pragma once
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/instance_lock.h"

class WatchThread;

// One running copy per user: the lock file "ZarvaneVeskInstance.lock" and a local socket named after
// the restore message in the user's runtime folder (and the same pair in the data folder). A second start sends the restore request over the
// socket and quits; the first instance turns the request into its restore message.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kLockName = "ZarvaneVeskInstance";
  static constexpr const char* kRestoreMessage = "ZVRestoreMessage";

  // An empty runtimeDir means none could be found: Acquire then fails.
  explicit SingleInstance(std::filesystem::path runtimeDir, QObject* parent = nullptr);
  SingleInstance();
  ~SingleInstance() override;
  // The same lock and socket in a data folder itself (created when missing): one copy per data folder,
  // whatever runtime folder each copy has.
  static std::unique_ptr<SingleInstance> ForDataFolder(const std::filesystem::path& dataDir);

  // Acquired when this process is the first instance and now holds the lock (and an earlier
  // version's lock where one exists); HeldElsewhere when another copy runs; Failed when no lock can
  // be taken at all (FailureText says why).
  LockResult Acquire();
  const std::string& FailureText() const { return failure_; }
  // Starts answering restore requests (after the start-up delay, when a window exists to restore). Given
  // a watch thread, the socket waits there and restoreRequested reaches the GUI thread's receivers
  // queued; the thread must outlive the listening, which StopListening or Release ends.
  bool Listen(WatchThread* watch = nullptr);
  // Asks the running instance to restore its window; false when nobody answered within timeoutMs.
  bool SendRestore(int timeoutMs);
  // Stops answering restore requests (before the application object goes).
  void StopListening();
  // Drops the lock and the socket; called at the very end of the process, after the shutdown saves.
  void Release();

  std::filesystem::path LockFile() const;
  QString ServerPath() const;

 signals:
  // A restore request arrived; the argument is the registered number of "ZVRestoreMessage".
  void restoreRequested(uint32_t messageId);

 private:
  void OnNewConnection(QLocalServer* server);

  std::filesystem::path dir_;
  bool userScope_ = true;  // an earlier version kept a lock only per user
  std::string failure_;
  InstanceLock lock_;
  InstanceLock legacyLock_;
  QLocalServer* server_ = nullptr;
  WatchThread* watch_ = nullptr;  // where server_ lives, when not on this object's thread
};
