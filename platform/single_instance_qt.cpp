#include "platform/single_instance_qt.h"

#include <QByteArray>
#include <QLocalSocket>

#include "platform/watch_thread_qt.h"

SingleInstance::SingleInstance(std::filesystem::path runtimeDir, QObject* parent)
    : QObject(parent), dir_(std::move(runtimeDir)) {}

SingleInstance::SingleInstance() : QObject(nullptr) { dir_ = InstanceRuntimeDir(&failure_); }

SingleInstance::~SingleInstance() { Release(); }

std::unique_ptr<SingleInstance> SingleInstance::ForDataFolder(const std::filesystem::path& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);  // a failure shows as a lock that cannot be taken
  auto instance = std::make_unique<SingleInstance>(dataDir);
  instance->userScope_ = false;
  return instance;
}

std::filesystem::path SingleInstance::LockFile() const { return dir_ / (std::string(kLockName) + ".lock"); }

QString SingleInstance::ServerPath() const {
  return QString::fromStdString((dir_ / kRestoreMessage).string());
}

LockResult SingleInstance::Acquire() {
  if (dir_.empty()) {
    if (failure_.empty()) failure_ = "no private folder for the instance lock";
    return LockResult::Failed;
  }
  LockResult r = lock_.Take(LockFile());
  if (r == LockResult::Failed) {
    failure_ = "cannot lock " + LockFile().string();
    return r;
  }
  if (r == LockResult::HeldElsewhere) return r;
  // A copy started by an earlier version holds only the old lock.
  if (std::filesystem::path old = userScope_ ? LegacyInstanceLockFile(LockFile()) : std::filesystem::path();
      !old.empty()) {
    if (legacyLock_.TakeExisting(old) == LockResult::HeldElsewhere) {
      lock_.Release();
      dir_ = old.parent_path();  // that copy listens for the restore request there
      return LockResult::HeldElsewhere;
    }
  }
  return LockResult::Acquired;
}

bool SingleInstance::Listen(WatchThread* watch) {
  if (!lock_.Held()) return false;
  if (server_) return true;
  bool listening = false;
  auto listen = [this, &listening] {
    // Only the lock holder listens, so a socket file left by a crashed instance is stale.
    QLocalServer::removeServer(ServerPath());
    // No parent: on the watch thread the server cannot be this object's child. Connections are taken
    // and read where the server lives.
    auto* server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, server, [this, server] { OnNewConnection(server); });
    listening = server->listen(ServerPath());
    if (listening) {
      server_ = server;
    } else {
      delete server;
    }
  };
  WatchThread::RunOn(watch, listen);
  if (listening) watch_ = watch;
  return listening;
}

void SingleInstance::OnNewConnection(QLocalServer* server) {
  while (QLocalSocket* socket = server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      while (socket->canReadLine()) {
        QByteArray line = socket->readLine(256).trimmed();
        if (line == kRestoreMessage) emit restoreRequested(RegisteredMessageId(kRestoreMessage));
      }
      if (socket->bytesAvailable() > 256) socket->abort();  // not one of ours
    });
  }
}

bool SingleInstance::SendRestore(int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(ServerPath());
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(QByteArray(kRestoreMessage) + "\n");
  bool ok = socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return ok;
}

void SingleInstance::StopListening() {
  QLocalServer* server = server_;
  server_ = nullptr;
  if (!server) return;
  // Its accepted sockets are its children and go with it, on the thread they live on.
  auto stop = [server] {
    server->close();
    delete server;
  };
  WatchThread::RunOn(watch_, stop);
  watch_ = nullptr;
}

void SingleInstance::Release() {
  StopListening();
  legacyLock_.Release();
  lock_.Release();
}
