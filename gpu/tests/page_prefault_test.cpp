// The worker that makes a CPU device's fresh memory resident: the pages of a
// requested range become resident without their contents changing.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "../src/page_prefault.hpp"

namespace gpu::testing {
namespace {

using detail::PagePrefault;

std::size_t page_size() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

std::size_t resident_pages(void* address, std::size_t bytes) {
  std::vector<unsigned char> state(bytes / page_size());
  if (::mincore(address, bytes, state.data()) != 0) return 0;
  std::size_t resident = 0;
  for (unsigned char page : state) resident += page & 1;
  return resident;
}

class Anonymous {
public:
  explicit Anonymous(std::size_t bytes) : bytes_(bytes) {
    void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    address_ = at == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(at);
  }
  ~Anonymous() {
    if (address_ != nullptr) ::munmap(address_, bytes_);
  }
  std::uint8_t* data() const { return address_; }
  std::size_t size() const { return bytes_; }

private:
  std::uint8_t* address_ = nullptr;
  std::size_t bytes_;
};

TEST(PagePrefaultTest, RequestedPagesBecomeResidentWithTheirContentsKept) {
  Anonymous memory(8 << 20);
  ASSERT_NE(memory.data(), nullptr);
  const std::size_t pages = memory.size() / page_size();
  // Two written pages; the others have never been touched.
  memory.data()[10] = 0x5a;
  memory.data()[memory.size() / 2 + 3] = 0xa5;
  ASSERT_EQ(resident_pages(memory.data(), memory.size()), 2u);

  PagePrefault prefault;
  int owner = 0;
  // A range that starts and ends inside pages: only its whole pages are touched.
  prefault.request(&owner, memory.data() + 100, memory.size() - 200);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (resident_pages(memory.data(), memory.size()) < pages - 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  prefault.forget(&owner);

  // The first and last pages were written to or left out; every page between is resident.
  EXPECT_EQ(resident_pages(memory.data() + page_size(), memory.size() - 2 * page_size()), pages - 2);
  EXPECT_EQ(resident_pages(memory.data() + memory.size() - page_size(), page_size()), 0u);
  EXPECT_EQ(memory.data()[10], 0x5a);
  EXPECT_EQ(memory.data()[memory.size() / 2 + 3], 0xa5);
  std::size_t nonzero = 0;
  for (std::size_t i = 0; i < memory.size(); ++i) nonzero += memory.data()[i] != 0;
  EXPECT_EQ(nonzero, 2u);
}

}  // namespace
}  // namespace gpu::testing
