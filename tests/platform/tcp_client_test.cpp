/*
 * Exercises the TCP client against a loopback source that the test controls. Failed connects leave
 * the client unconnected with a nonzero last error. ReceiveExactly returns a status and a byte
 * count: Complete when every byte came, TimedOut or Closed with the bytes that did arrive, and
 * Failed once the client is closed. A peer's orderly close counts as data waiting and sets no
 * error.
 */
#include "platform/tcp_client.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/support/loopback_source.h"

namespace {

TEST(TcpClient, ConnectFailsWhenNothingListens) {
  TcpClient client;
  // Nothing listens on this loopback port, so the connect is refused well within the 1000 ms
  // limit.
  EXPECT_FALSE(client.Connect("127.0.0.1", zvtest::UnusedLoopbackPort(), 1000));
  EXPECT_FALSE(client.Connected());
  EXPECT_NE(client.LastError(), 0);
  EXPECT_FALSE(client.Connect("127.0.0.1", 0, 1000));
  // The .invalid top-level domain is reserved and never resolves.
  EXPECT_FALSE(client.Connect("no-such-host.invalid", 9736, 1000));
}

TEST(TcpClient, ReceivesExactCountAcrossPiecesAndSendsText) {
  zvtest::LoopbackSource source;
  TcpClient client;
  ASSERT_TRUE(client.Connect("localhost", source.Port(), 1000));
  // The connect can finish before the source accepts, because the listener's backlog completes the
  // handshake.
  ASSERT_TRUE(source.Accept());
  EXPECT_FALSE(client.DataWaiting());

  // The eight bytes arrive in two pieces 30 ms apart, so ReceiveExactly must keep reading until
  // the count is met.
  std::thread sender([&] {
    source.Send("abc");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    source.Send("defgh");
  });
  char buf[8] = {};
  auto r = client.ReceiveExactly(buf, 8, 5000);
  sender.join();
  EXPECT_EQ(r.status, TcpClient::ReceiveStatus::Complete);
  EXPECT_EQ(std::string(buf, r.count), "abcdefgh");

  ASSERT_TRUE(client.SendText("SQ 5\n"));
  EXPECT_EQ(source.ReceiveUntil("\n"), "SQ 5\n");
}

TEST(TcpClient, ShortfallsAreTimedOutClosedOrNotConnected) {
  zvtest::LoopbackSource source;
  TcpClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", source.Port(), 1000));
  ASSERT_TRUE(source.Accept());
  char buf[16];

  source.Send("1234");
  // Only 4 of the 16 bytes come within 50 ms, so the call reports TimedOut and keeps the count of
  // 4.
  auto r = client.ReceiveExactly(buf, 16, 50);
  EXPECT_EQ(r.status, TcpClient::ReceiveStatus::TimedOut);
  EXPECT_EQ(r.count, 4u);

  source.Send("56");
  source.DropPeer();
  EXPECT_TRUE(client.DataWaiting(1000));  // the close itself is waiting to be received
  r = client.ReceiveExactly(buf, 16, 1000);
  // The "56" is returned along with Closed, and an orderly end of stream leaves the last error at
  // 0.
  EXPECT_EQ(r.status, TcpClient::ReceiveStatus::Closed);
  EXPECT_EQ(std::string(buf, r.count), "56");
  EXPECT_EQ(client.LastError(), 0);

  client.Close();
  EXPECT_FALSE(client.Connected());
  EXPECT_FALSE(client.DataWaiting());
  // After Close, a receive reports Failed rather than Closed.
  EXPECT_EQ(client.ReceiveExactly(buf, 1, 10).status, TcpClient::ReceiveStatus::Failed);
  EXPECT_FALSE(client.SendText("FT\n"));
}

}  // namespace
