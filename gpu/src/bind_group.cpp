// Bind-group layouts, bind groups (descriptor sets that hold their resources
// alive) and pipeline layouts.
#include <fmt/format.h>

#include <algorithm>

#include "binding_internal.hpp"
#include "gpu/device.hpp"

namespace gpu {
namespace detail {

// Turns binding descriptions into Vulkan descriptor set layouts, descriptor sets and pipeline
// layouts, and reports mismatches as validation errors before the matching Vulkan call. A bind
// group layout keeps its entries sorted by binding; create_bind_group walks them in that order and
// pairs each with the caller's resource. descriptor_type serves both steps, which keeps the types
// written to a set equal to those its layout declares. Shared pointers hold the device and the
// layouts for as long as something built on them exists, and the destructors skip handles that are
// still null after a failed creation.
BindGroupLayoutImpl::~BindGroupLayoutImpl() {
  if (layout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(device->device, layout, nullptr);
}

// The group has no device pointer of its own and reaches it through layout, which is still held
// because members are destroyed only after this body. A group abandoned during validation has a
// null set and returns nothing to the pool.
BindGroupImpl::~BindGroupImpl() {
  if (set != VK_NULL_HANDLE) layout->device->free_descriptor_set(pool, set);
}

// The pipeline layout goes first; the references to its group layouts are dropped afterwards, with
// the members.
PipelineLayoutImpl::~PipelineLayoutImpl() {
  if (layout != VK_NULL_HANDLE) vkDestroyPipelineLayout(device->device, layout, nullptr);
}

namespace {

// Each buffer type other than Uniform becomes a storage descriptor, and what is neither buffer nor
// sampler becomes a sampled image. Textures and samplers stay separate descriptors, never a
// combined one.
VkDescriptorType descriptor_type(const BindGroupLayoutEntry& entry) {
  if (const auto* buffer = std::get_if<BufferBindingLayout>(&entry.type)) {
    if (buffer->type == BufferBindingType::Uniform) {
      return buffer->has_dynamic_offset ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    }
    return buffer->has_dynamic_offset ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
  }
  if (std::holds_alternative<SamplerBindingLayout>(entry.type)) return VK_DESCRIPTOR_TYPE_SAMPLER;
  return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
}

// Names the formats whose filtering depends on the Float32Filterable feature as well as on the
// adapter's own flag.
bool is_float32(TextureFormat format) {
  return format == TextureFormat::R32Float || format == TextureFormat::Rg32Float ||
         format == TextureFormat::Rgba32Float;
}

}  // namespace
}  // namespace detail

using detail::validation_error;

base::Result<BindGroupLayout, Error> Device::create_bind_group_layout(
    const BindGroupLayoutDescriptor& descriptor) const {
  auto impl = std::make_shared<detail::BindGroupLayoutImpl>();
  impl->device = shared_;
  impl->label = descriptor.label;
  impl->entries = descriptor.entries;
  // Sorting puts equal bindings side by side, so the loop need compare only neighbours: 3, 0, 3
  // becomes 0, 3, 3 and the last step reports binding 3. The order also carries over to the bind
  // groups made from this layout.
  std::sort(impl->entries.begin(), impl->entries.end(),
            [](const BindGroupLayoutEntry& a, const BindGroupLayoutEntry& b) { return a.binding < b.binding; });
  std::vector<VkDescriptorSetLayoutBinding> bindings;
  for (std::size_t i = 0; i < impl->entries.size(); ++i) {
    const BindGroupLayoutEntry& entry = impl->entries[i];
    if (i > 0 && impl->entries[i - 1].binding == entry.binding) {
      return std::unexpected(validation_error(
          fmt::format("bind group layout '{}' has binding {} twice", descriptor.label, entry.binding)));
    }
    if (const auto* buffer = std::get_if<BufferBindingLayout>(&entry.type); buffer && buffer->has_dynamic_offset) {
      ++impl->dynamic_offsets;
    }
    // Each binding holds exactly one descriptor, with no arrays and no immutable samplers.
    // create_bind_group writes a descriptorCount of 1 to match.
    bindings.push_back(
        {entry.binding, detail::descriptor_type(entry), 1, detail::vk_stages(entry.visibility), nullptr});
  }
  VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  info.bindingCount = static_cast<std::uint32_t>(bindings.size());
  info.pBindings = bindings.data();
  VkResult result = vkCreateDescriptorSetLayout(shared_->device, &info, nullptr, &impl->layout);
  if (result != VK_SUCCESS) {
    // After a failed call the output handle cannot be relied on; resetting it keeps the destructor
    // from destroying something that was never made.
    impl->layout = VK_NULL_HANDLE;
    return std::unexpected(detail::vk_error(result, "vkCreateDescriptorSetLayout"));
  }
  return BindGroupLayout(std::move(impl));
}

// Checks every resource against its slot first and allocates the descriptor set last, so a
// rejected description takes nothing from the pools.
base::Result<BindGroup, Error> Device::create_bind_group(const BindGroupDescriptor& descriptor) const {
  const auto& layout = descriptor.layout.impl();
  auto fail = [&](std::uint32_t binding, std::string why) {
    return std::unexpected(
        validation_error(fmt::format("bind group '{}', binding {}: {}", descriptor.label, binding, why)));
  };
  // Equal counts plus a match for each slot also rule out surplus and repeated entries, because
  // the layout's bindings are unique. With slots 0 and 1, entries 0 and 0 pass here but fail the
  // search for slot 1.
  if (descriptor.entries.size() != layout->entries.size()) {
    return std::unexpected(
        validation_error(fmt::format("bind group '{}' has {} entries but its layout '{}' has {}", descriptor.label,
                                     descriptor.entries.size(), layout->label, layout->entries.size())));
  }
  auto impl = std::make_shared<detail::BindGroupImpl>();
  impl->layout = layout;
  impl->label = descriptor.label;

  std::vector<VkDescriptorBufferInfo> buffer_infos;
  std::vector<VkDescriptorImageInfo> image_infos;
  // The writes keep pointers into these two vectors, so neither may reallocate before
  // vkUpdateDescriptorSets. A slot adds one element to one of them, so the number of slots is
  // enough room for either.
  buffer_infos.reserve(layout->entries.size());
  image_infos.reserve(layout->entries.size());
  std::vector<VkWriteDescriptorSet> writes;
  for (const BindGroupLayoutEntry& slot : layout->entries) {
    auto found = std::find_if(descriptor.entries.begin(), descriptor.entries.end(),
                              [&](const BindGroupEntry& entry) { return entry.binding == slot.binding; });
    if (found == descriptor.entries.end()) return fail(slot.binding, "no resource is given for it");
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstBinding = slot.binding;
    write.descriptorCount = 1;
    write.descriptorType = detail::descriptor_type(slot);

    if (const auto* layout_buffer = std::get_if<BufferBindingLayout>(&slot.type)) {
      const auto* binding = std::get_if<BufferBinding>(&found->resource);
      if (!binding) return fail(slot.binding, "the layout wants a buffer");
      const auto& buffer = binding->buffer.impl();
      bool uniform = layout_buffer->type == BufferBindingType::Uniform;
      if (!contains(buffer->usage, uniform ? BufferUsage::Uniform : BufferUsage::Storage)) {
        return fail(slot.binding,
                    fmt::format("buffer '{}' lacks the {} usage", buffer->label, uniform ? "uniform" : "storage"));
      }
      std::uint64_t alignment = uniform ? shared_->limits.min_uniform_buffer_offset_alignment
                                        : shared_->limits.min_storage_buffer_offset_alignment;
      // With an alignment of 256, offset 512 passes and 300 is refused.
      if (binding->offset % alignment != 0) {
        return fail(slot.binding, fmt::format("offset {} is not a multiple of {}", binding->offset, alignment));
      }
      // Must precede the subtractions below: the values are unsigned, and an offset beyond the
      // size would wrap to a huge remainder.
      if (binding->offset > buffer->size) return fail(slot.binding, "the offset lies past the end of the buffer");
      // A size of zero asks for the rest of the buffer: 1024 bytes at offset 256 gives 768. At
      // offset 1024 the rest is zero, which the next test rejects. Comparing with the remainder
      // also avoids an overflowing offset plus size.
      std::uint64_t size = binding->size ? binding->size : buffer->size - binding->offset;
      if (size == 0 || size > buffer->size - binding->offset) {
        return fail(slot.binding, fmt::format("range {}+{} does not fit buffer '{}' of {} bytes", binding->offset, size,
                                              buffer->label, buffer->size));
      }
      std::uint64_t max_size = uniform ? shared_->limits.max_uniform_buffer_binding_size
                                       : shared_->limits.max_storage_buffer_binding_size;
      if (size > max_size) return fail(slot.binding, fmt::format("{} bytes exceed the maximum of {}", size, max_size));
      // Compares the resolved size, so a binding that left its size at zero is measured by the
      // bytes it really covers.
      if (size < layout_buffer->min_binding_size) {
        return fail(slot.binding, fmt::format("{} bytes are fewer than the layout's minimum of {}", size,
                                              layout_buffer->min_binding_size));
      }
      // Slots are visited in binding order, which is also the order Vulkan consumes dynamic
      // offsets within a set, so element n here belongs to the nth dynamic offset.
      if (layout_buffer->has_dynamic_offset) impl->dynamics.push_back({buffer->size, binding->offset, size});
      buffer_infos.push_back({buffer->buffer, binding->offset, size});
      write.pBufferInfo = &buffer_infos.back();
      // A descriptor set does not keep its resources alive; the group does, through this list.
      impl->resources.push_back(buffer);
    } else if (std::holds_alternative<SamplerBindingLayout>(slot.type)) {
      const auto* sampler = std::get_if<Sampler>(&found->resource);
      if (!sampler) return fail(slot.binding, "the layout wants a sampler");
      // For a pure sampler descriptor Vulkan ignores the view and the image layout, so
      // placeholders do.
      image_infos.push_back({sampler->impl()->sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
      write.pImageInfo = &image_infos.back();
      impl->resources.push_back(sampler->impl());
    } else {
      const auto& layout_texture = std::get<TextureBindingLayout>(slot.type);
      const auto* view = std::get_if<TextureView>(&found->resource);
      if (!view) return fail(slot.binding, "the layout wants a texture view");
      const auto& view_impl = view->impl();
      const auto& texture = view_impl->texture;
      if (!contains(texture->usage, TextureUsage::TextureBinding)) {
        return fail(slot.binding, fmt::format("texture '{}' lacks the texture-binding usage", texture->label));
      }
      if (view_impl->dimension != layout_texture.view_dimension) {
        return fail(slot.binding, "the view's dimension differs from the layout's");
      }
      // Both directions fail: a 4-sample texture in a slot not marked multisampled, and a
      // single-sample one in a slot that is.
      if ((texture->sample_count > 1) != layout_texture.multisampled) {
        return fail(slot.binding, "the texture's sample count does not match the layout");
      }
      if (layout_texture.sample_type == TextureSampleType::FloatFilterable) {
        // The view's format is looked up, not the texture's, since sampling goes through the view.
        // The 32-bit float formats need the adapter's flag and the device's Float32Filterable
        // feature; other formats need the flag alone.
        const auto& features = shared_->adapter->format_features[static_cast<int>(view_impl->format)];
        bool filterable = contains(features.flags, TextureFormatFeatureFlags::Filterable) &&
                          (!detail::is_float32(view_impl->format) ||
                           contains(shared_->features, Features::Float32Filterable));
        if (!filterable) {
          return fail(slot.binding,
                      fmt::format("format {} is not filterable on this device", format_name(view_impl->format)));
        }
      }
      // The descriptor fixes the layout the image must be in when a shader reads it, so the
      // texture has to be in its resting layout whenever this group is used.
      image_infos.push_back({VK_NULL_HANDLE, view_impl->view, texture->resting});
      write.pImageInfo = &image_infos.back();
      impl->resources.push_back(view_impl);
    }
    writes.push_back(write);
  }

  // The pool is stored beside the set because the destructor needs both to free it. On failure the
  // error is returned and set stays null.
  impl->set = OSTREL_TRY(shared_->allocate_descriptor_set(layout->layout, &impl->pool));
  // The set did not exist while the writes were being built, so it is filled in now, before the
  // update.
  for (VkWriteDescriptorSet& write : writes) write.dstSet = impl->set;
  vkUpdateDescriptorSets(shared_->device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
  return BindGroup(std::move(impl));
}

base::Result<PipelineLayout, Error> Device::create_pipeline_layout(const PipelineLayoutDescriptor& descriptor) const {
  if (descriptor.bind_group_layouts.size() > shared_->limits.max_bind_groups) {
    return std::unexpected(
        validation_error(fmt::format("pipeline layout '{}' has {} groups; the maximum is {}", descriptor.label,
                                     descriptor.bind_group_layouts.size(), shared_->limits.max_bind_groups)));
  }
  auto impl = std::make_shared<detail::PipelineLayoutImpl>();
  impl->device = shared_;
  std::vector<VkDescriptorSetLayout> layouts;
  // Position decides the set number: the first layout in the description becomes set 0 and the
  // next set 1. Each is retained in the same order.
  for (const BindGroupLayout& group : descriptor.bind_group_layouts) {
    impl->groups.push_back(group.impl());
    layouts.push_back(group.impl()->layout);
  }
  VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  info.setLayoutCount = static_cast<std::uint32_t>(layouts.size());
  info.pSetLayouts = layouts.data();
  VkResult result = vkCreatePipelineLayout(shared_->device, &info, nullptr, &impl->layout);
  if (result != VK_SUCCESS) {
    impl->layout = VK_NULL_HANDLE;
    return std::unexpected(detail::vk_error(result, "vkCreatePipelineLayout"));
  }
  return PipelineLayout(std::move(impl));
}

}  // namespace gpu
