// The handshake and start-up over a real loopback socket.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tws-sim/server/listener.hpp"
#include "tws-sim/server/venue.hpp"
#include "wire/fields.hpp"
#include "wire/message_ids.hpp"

namespace sim {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// A simulator on an ephemeral port, run on a thread of its own for the test.
class RunningSimulator {
 public:
  // Binding port 0 lets the system pick a free port, which port() reads back. The acceptor is
  // listening before the constructor returns, so a client may connect at once. co_spawn queues the
  // accept loop on io_, and the thread then runs it.
  explicit RunningSimulator(int offeredVersion) : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    Options options;
    options.serverVersion = offeredVersion;
    options.flat = true;
    venue_.emplace(options);
    asio::co_spawn(io_, accept_clients(acceptor_, *venue_), asio::detached);
    thread_ = std::thread([this] { io_.run(); });
  }
  // Stopping the context ends run() on the simulator thread, and join waits for that thread before
  // io_, the acceptor and the venue are destroyed.
  ~RunningSimulator() {
    io_.stop();
    thread_.join();
  }
  unsigned short port() const { return acceptor_.local_endpoint().port(); }

 private:
  asio::io_context io_{1};
  tcp::acceptor acceptor_;
  // Optional, so the venue can be built in the constructor body once its options are filled in.
  std::optional<Venue> venue_;
  std::thread thread_;
};

// A blocking test client: every read gives up after two seconds.
class Client {
 public:
  explicit Client(unsigned short port) : socket_(io_) {
    socket_.connect({asio::ip::make_address("127.0.0.1"), port});
    timeval timeout{2, 0};
    // SO_RCVTIMEO makes a blocking read fail after two seconds instead of hanging, and next()
    // reports that failure as a closed link.
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }

  void hello(const std::string& versions) {
    // The length 4 keeps the trailing NUL, which a C-string constructor would drop; the version
    // text follows as one framed message.
    std::string bytes("API\0", 4);
    bytes += tws::wire::frame(versions);
    asio::write(socket_, asio::buffer(bytes));
  }
  void send(const tws::wire::Encoder& e) { asio::write(socket_, asio::buffer(e.frame())); }

  // The next message's fields, or nothing once the simulator closed the link.
  std::optional<std::vector<std::string>> next() {
    while (true) {
      // Messages already buffered are returned before reading again, since one read may carry
      // several messages or only part of one.
      if (auto payload = splitter_.next()) {
        tws::wire::Decoder d(*payload);
        std::vector<std::string> fields;
        while (!d.done()) fields.push_back(d.text());
        return fields;
      }
      char buffer[4096];
      boost::system::error_code ec;
      const auto n = socket_.read_some(asio::buffer(buffer), ec);
      // Any error, end of file or the receive timeout included, is treated as a closed link.
      if (ec) return std::nullopt;
      splitter_.append(std::string_view(buffer, n));
    }
  }

  // Sends START_API, 2, the client id and an empty text field, then keeps the first field of up to
  // two replies. A missing reply leaves the vector short instead of failing here.
  std::vector<std::string> start_api(int clientId) {
    tws::wire::Encoder e;
    e.integer(tws::wire::out::START_API).integer(2).integer(clientId).text("");
    send(e);
    std::vector<std::string> ids;
    for (int i = 0; i < 2; ++i)
      if (auto m = next()) ids.push_back(m->at(0));
    return ids;
  }

 private:
  asio::io_context io_;
  tcp::socket socket_;
  tws::wire::FrameSplitter splitter_;
};

struct HelloCase {
  const char* name;
  int offered;
  std::string versions;
  // The version text the hello must be answered with.
  std::optional<std::string> answered;  // nothing: the link is closed unanswered
};

class Handshake : public ::testing::TestWithParam<HelloCase> {};

// A refused hello must end with the link closed and no message. An accepted one yields two fields:
// the chosen version and a time text in US/Eastern.
TEST_P(Handshake, AnswersTheVersionOrClosesTheLink) {
  const auto& c = GetParam();
  RunningSimulator sim(c.offered);
  Client client(sim.port());
  client.hello(c.versions);
  const auto answer = client.next();
  if (!c.answered) {
    EXPECT_FALSE(answer.has_value());
    return;
  }
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->size(), 2u);
  EXPECT_EQ(answer->at(0), *c.answered);
  EXPECT_NE(answer->at(1).find(" US/Eastern"), std::string::npos) << answer->at(1);
}

// The answer is the lower of the server's version and the top of the client's range, and a client
// whose top is below the server's version is refused. An older server answers its own version even
// below the client's lowest.
INSTANTIATE_TEST_SUITE_P(Connection, Handshake,
                         ::testing::Values(HelloCase{"RangeUpToThePinnedVersion", 176, "v100..176", "176"},
                                           HelloCase{"NewerClientGetsThePinnedVersion", 176, "v100..193", "176"},
                                           HelloCase{"SingleVersion", 176, "v176", "176"},
                                           HelloCase{"OlderClientIsRefused", 176, "v100..175", std::nullopt},
                                           HelloCase{"UnreadableVersionsAreRefused", 176, "version 176", std::nullopt},
                                           HelloCase{"OlderServerOffersItsOwn", 170, "v100..176", "170"},
                                           HelloCase{"OlderServerAnswersBelowTheClientsRange", 170, "v176", "170"}),
                         [](const auto& info) { return std::string(info.param.name); });

// After the hello answer, START_API must be answered first by the next valid id and then by the
// account list.
TEST(Connection, StartApiGivesTheNextIdAndTheAccounts) {
  RunningSimulator sim(176);
  Client client(sim.port());
  client.hello("v100..176");
  ASSERT_TRUE(client.next().has_value());
  const auto ids = client.start_api(1);
  EXPECT_EQ(ids, (std::vector<std::string>{std::to_string(tws::wire::in::NEXT_VALID_ID),
                                           std::to_string(tws::wire::in::MANAGED_ACCTS)}));
}

// A second link asking for client id 1 gets an error message with 326 as its fourth field, and
// then the link is closed.
TEST(Connection, ClientIdInUseIsRefusedUntilItsLinkCloses) {
  RunningSimulator sim(176);
  std::optional<Client> first(sim.port());
  first->hello("v100..176");
  first->next();
  first->start_api(1);

  Client second(sim.port());
  second.hello("v100..176");
  second.next();
  tws::wire::Encoder start;
  start.integer(tws::wire::out::START_API).integer(2).integer(1).text("");
  second.send(start);
  const auto refusal = second.next();
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->at(0), std::to_string(tws::wire::in::ERR_MSG));
  EXPECT_EQ(refusal->at(3), "326");
  EXPECT_FALSE(second.next().has_value());

  // Destroying the first client closes its socket, which frees client id 1 once the simulator
  // notices.
  first.reset();
  // The simulator notices the close on its own time; a retry shortly after must succeed.
  std::vector<std::string> ids;
  // Each attempt opens a fresh link, since a refused link is closed. Twenty tries with 50 ms
  // sleeps between them give the simulator about a second to notice the close.
  for (int attempt = 0; attempt < 20 && ids.size() != 2; ++attempt) {
    Client third(sim.port());
    third.hello("v100..176");
    third.next();
    ids = third.start_api(1);
    // Two replies that start with anything else, such as the refusal, are cleared so that the size
    // check in the loop condition does not end the retries.
    if (ids.size() == 2 && ids[0] == std::to_string(tws::wire::in::NEXT_VALID_ID)) break;
    ids.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(ids.at(0), std::to_string(tws::wire::in::NEXT_VALID_ID));
}

}  // namespace
}  // namespace sim
