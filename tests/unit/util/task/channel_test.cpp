/*
 * Checks the two channels that pass values between threads: oneshot carries a single value, mpsc a
 * queue from many senders to one receiver. In both, destroying an end is the signal to the other
 * side. A receiver gets what was already sent and then an empty result once no sender is left, and
 * a sender is refused once the receiver is gone. The threaded tests rely on this, as a blocking
 * recv that missed the last sender's end would hang them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kestu/util/task/mpsc.hpp"
#include "kestu/util/task/oneshot.hpp"

namespace {

namespace oneshot = kestu::util::oneshot;
namespace mpsc = kestu::util::mpsc;

TEST(Oneshot, DeliversOnceAndThenIsEmpty) {
  auto [tx, rx] = oneshot::channel<std::string>();
  EXPECT_EQ(rx.try_recv(), std::nullopt);
  EXPECT_FALSE(rx.closed());
  EXPECT_TRUE(tx.send("hello"));
  EXPECT_FALSE(tx.send("again"));  // a sender is spent after one send
  EXPECT_TRUE(tx.is_closed());
  EXPECT_EQ(rx.recv(), "hello");
  // The second recv returns at once instead of blocking, since nothing more can arrive.
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_TRUE(rx.closed());
}

TEST(Oneshot, DroppedEndsAreObserved) {
  {
    auto [tx, rx] = oneshot::channel<int>();
    { auto gone = std::move(tx); }
    EXPECT_TRUE(rx.closed());
    EXPECT_EQ(rx.recv(), std::nullopt);
  }
  {
    auto [tx, rx] = oneshot::channel<std::shared_ptr<int>>();
    auto value = std::make_shared<int>(1);
    EXPECT_FALSE(tx.is_closed());
    { auto gone = std::move(rx); }
    EXPECT_TRUE(tx.is_closed());
    EXPECT_FALSE(tx.send(value));
    EXPECT_EQ(value.use_count(), 1);  // the refused value was not kept
  }
  {
    // A value sent but never read dies with the receiver.
    auto value = std::make_shared<int>(1);
    auto [tx, rx] = oneshot::channel<std::shared_ptr<int>>();
    EXPECT_TRUE(tx.send(value));
    { auto gone = std::move(rx); }
    EXPECT_EQ(value.use_count(), 1);
  }
  {
    // Ends that were never joined to a channel behave like ends whose partner is gone.
    oneshot::Sender<int> empty_tx;
    oneshot::Receiver<int> empty_rx;
    EXPECT_FALSE(empty_tx.send(1));
    EXPECT_EQ(empty_rx.recv(), std::nullopt);
  }
}

TEST(Oneshot, WakesBlockedReceiverAcrossThreads) {
  for (int round = 0; round < 200; ++round) {
    auto [tx, rx] = oneshot::channel<int>();
    // Even rounds send a value and odd rounds only drop the sender, so both ways of waking the
    // receiver are raced against recv.
    const bool send = round % 2 == 0;
    std::jthread producer([tx = std::move(tx), send, round]() mutable {
      if (send) tx.send(round);
      // otherwise tx is dropped when the thread ends
    });
    auto got = rx.recv();
    if (send) {
      EXPECT_EQ(got, round);
    } else {
      EXPECT_EQ(got, std::nullopt);
    }
  }
}

TEST(Oneshot, MoveOnlyValues) {
  auto [tx, rx] = oneshot::channel<std::unique_ptr<int>>();
  EXPECT_TRUE(tx.send(std::make_unique<int>(3)));
  auto got = rx.try_recv();
  ASSERT_TRUE(got && *got);
  EXPECT_EQ(**got, 3);
}

TEST(Mpsc, ManyProducersEveryValueOnceInPerProducerOrder) {
  constexpr int kProducers = 8;
  constexpr int kPerProducer = 2000;
  auto [tx, rx] = mpsc::channel<std::pair<int, int>>();
  std::vector<std::jthread> producers;
  for (int p = 0; p < kProducers; ++p) {
    // Each thread holds its own copy of the sender. The lambda is not mutable, so send has to work
    // on a const sender.
    producers.emplace_back([tx = tx, p] {
      for (int i = 0; i < kPerProducer; ++i) EXPECT_TRUE(tx.send({p, i}));
    });
  }
  // Without this the loop below would never end: recv would keep waiting for a sender that this
  // thread still holds.
  tx = {};  // only the producers' copies remain
  std::vector<int> next(kProducers, 0);
  int total = 0;
  while (auto item = rx.recv()) {
    auto [p, i] = *item;
    // Values of different producers may interleave, but each producer's own must arrive as 0, 1, 2
    // and so on; a lost, repeated or reordered value breaks the count.
    EXPECT_EQ(i, next[p]) << "producer " << p;
    next[p] = i + 1;
    ++total;
  }
  EXPECT_EQ(total, kProducers * kPerProducer);
  EXPECT_TRUE(rx.closed());
}

TEST(Mpsc, EndsOnlyWhenEverySenderIsGoneAndQueueIsRead) {
  auto [tx, rx] = mpsc::channel<int>();
  auto copy = tx;
  mpsc::Sender<int> assigned;
  assigned = copy;
  EXPECT_TRUE(tx.send(1));
  // Assigning an empty sender gives up this one's share in the channel. The channel stays open for
  // the two copies.
  tx = {};
  EXPECT_TRUE(copy.send(2));
  copy = {};
  EXPECT_FALSE(rx.closed());  // `assigned` still lives
  EXPECT_TRUE(assigned.send(3));
  assigned = {};
  EXPECT_FALSE(rx.closed());  // queued values are still readable
  EXPECT_EQ(rx.try_recv(), 1);
  EXPECT_EQ(rx.recv(), 2);
  EXPECT_EQ(rx.recv(), 3);
  EXPECT_EQ(rx.recv(), std::nullopt);
  EXPECT_TRUE(rx.closed());
}

TEST(Mpsc, DroppedReceiverRefusesSendsAndReleasesQueue) {
  auto value = std::make_shared<int>(0);
  auto [tx, rx] = mpsc::channel<std::shared_ptr<int>>();
  EXPECT_TRUE(tx.send(value));
  { auto gone = std::move(rx); }
  // Destroying the receiver also destroys the queued copy, so only the local pointer is left.
  EXPECT_EQ(value.use_count(), 1);
  EXPECT_TRUE(tx.is_closed());
  EXPECT_FALSE(tx.send(value));
  EXPECT_EQ(value.use_count(), 1);
}

TEST(Mpsc, ReceiverDroppedWhileProducersRun) {
  // Producers racing against the receiver's destruction must see false from
  // then on and never crash or leak.
  for (int round = 0; round < 20; ++round) {
    auto [tx, rx] = mpsc::channel<std::unique_ptr<int>>();
    std::vector<std::jthread> producers;
    for (int p = 0; p < 4; ++p) {
      producers.emplace_back([tx = tx] {
        bool refused = false;
        for (int i = 0; i < 500; ++i) {
          const bool ok = tx.send(std::make_unique<int>(i));
          // Once one send has been refused, no later one may succeed.
          if (refused) {
            EXPECT_FALSE(ok);
          }
          refused = refused || !ok;
        }
      });
    }
    // The producers offer 2000 values in all, so these 100 receives cannot wait forever, and the
    // receiver usually goes while sends are still running.
    for (int i = 0; i < 100; ++i) rx.recv();
    { auto gone = std::move(rx); }
  }
}

TEST(Mpsc, BlockedReceiverWakesWhenLastSenderDrops) {
  auto [tx, rx] = mpsc::channel<int>();
  // The sender is moved, not copied, so the thread holds the only one and dropping it closes the
  // channel.
  std::jthread producer([tx = std::move(tx)]() mutable {
    tx.send(5);
    tx = {};
  });
  EXPECT_EQ(rx.recv(), 5);
  EXPECT_EQ(rx.recv(), std::nullopt);
}

}  // namespace
