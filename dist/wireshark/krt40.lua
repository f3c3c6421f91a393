-- SPDX-License-Identifier: MIT
-- Dissector for the KRT40-VN set-address exchange on UDP port 8738. It names each datagram
-- (set-address request, acknowledgement, other), shows the request's fields, checks both of its
-- check bytes, and raises expert info where the device would refuse the request.
-- Use: tshark -X lua_script:krt40.lua ..., or copy it into Wireshark's Lua plugins folder.

local DevicePort = 8738
local RequestSize = 1049
local AckTagSize = 4
-- The program reads a reply into this many bytes; a longer datagram never reaches it whole.
local ReplyBufferSize = 1500
local AckTag = 0x00070000       -- the request's bytes 20-23, read lowest byte first
local RequestCode = 51
-- Byte ranges of the request that the device expects to be zero, first and last offset.
local ZeroRanges = { { 0, 15 }, { 24, 25 }, { 31, 1047 } }

local krt40 = Proto("krt40", "KRT40-VN set-address exchange")

local fields = {
    kind = ProtoField.string("krt40.type", "Datagram"),
    request_code = ProtoField.uint32("krt40.request_code", "RequestCode", base.DEC),
    ack_tag = ProtoField.uint32("krt40.ack_tag", "AckTag", base.HEX),
    new_address = ProtoField.ipv4("krt40.new_address", "NewAddress"),
    address_check = ProtoField.uint8("krt40.address_check", "AddressCheck", base.HEX),
    address_check_status = ProtoField.string("krt40.address_check.status", "AddressCheck verdict"),
    address_check_expected = ProtoField.uint8("krt40.address_check.expected",
        "AddressCheck expected", base.HEX),
    request_check = ProtoField.uint8("krt40.request_check", "RequestCheck", base.HEX),
    request_check_status = ProtoField.string("krt40.request_check.status", "RequestCheck verdict"),
    request_check_expected = ProtoField.uint8("krt40.request_check.expected",
        "RequestCheck expected", base.HEX),
    trailing = ProtoField.bytes("krt40.ack.trailing", "Bytes after the tag (ignored)"),
}
krt40.fields = fields

local experts = {
    length = ProtoExpert.new("krt40.length", "Request is not 1049 bytes long",
        expert.group.MALFORMED, expert.severity.ERROR),
    nonzero = ProtoExpert.new("krt40.nonzero", "Bytes that must be zero are not",
        expert.group.PROTOCOL, expert.severity.WARN),
    request_code = ProtoExpert.new("krt40.request_code.unexpected", "RequestCode is not 51",
        expert.group.PROTOCOL, expert.severity.WARN),
    check = ProtoExpert.new("krt40.check.invalid", "Check byte invalid",
        expert.group.CHECKSUM, expert.severity.ERROR),
    truncated = ProtoExpert.new("krt40.truncated", "Captured only in part, checks not made",
        expert.group.UNDECODED, expert.severity.NOTE),
    oversize = ProtoExpert.new("krt40.ack.oversize", "Starts like an acknowledgement, but too long",
        expert.group.PROTOCOL, expert.severity.WARN),
}
krt40.experts = experts

-- Adds a check byte with its verdict; the expected value is shown only when the byte is wrong.
local function AddCheck(tree, range, name, value_field, status_field, expected_field, expected)
    local item = tree:add(value_field, range)
    local actual = range:uint()
    if actual == expected then
        item:add(status_field, range, "valid")
        return true
    end
    item:add(status_field, range, "invalid")
    item:add(expected_field, range, expected)
    item:add_proto_expert_info(experts.check,
        string.format("%s is 0x%02x, expected 0x%02x", name, actual, expected))
    return false
end

local function Sum(bytes, first, last)
    local sum = 0
    for i = first, last do
        sum = sum + bytes:get_index(i)
    end
    return sum
end

local function DissectRequest(tvb, pinfo, tree)
    local length = tvb:reported_len()
    local captured = tvb:len()
    local bytes = tvb:bytes()
    local info = "Set-address request"
    tree:add(fields.kind, tvb(), "set-address request")
    if length ~= RequestSize then
        tree:add_proto_expert_info(experts.length,
            string.format("Request is %d bytes long, the device takes only %d", length, RequestSize))
        info = info .. string.format(", wrong length %d", length)
    end
    if captured >= 20 then
        local item = tree:add_le(fields.request_code, tvb(16, 4))
        if tvb(16, 4):le_uint() ~= RequestCode then
            item:add_proto_expert_info(experts.request_code,
                string.format("RequestCode is %d, the device expects %d", tvb(16, 4):le_uint(),
                    RequestCode))
        end
    end
    if captured >= 24 then
        tree:add_le(fields.ack_tag, tvb(20, 4))
    end
    if captured >= 30 then
        tree:add(fields.new_address, tvb(26, 4))
        info = info .. ", NewAddress " .. tostring(tvb(26, 4):ipv4())
    end
    if captured >= 31 then
        local expected = (255 - Sum(bytes, 26, 29)) % 256
        if not AddCheck(tree, tvb(30, 1), "AddressCheck", fields.address_check,
                fields.address_check_status, fields.address_check_expected, expected) then
            info = info .. ", AddressCheck invalid"
        end
    end
    if length == RequestSize and captured == RequestSize then
        local expected = (255 - Sum(bytes, 0, RequestSize - 2)) % 256
        if not AddCheck(tree, tvb(RequestSize - 1, 1), "RequestCheck", fields.request_check,
                fields.request_check_status, fields.request_check_expected, expected) then
            info = info .. ", RequestCheck invalid"
        end
    elseif captured < length then
        tree:add_proto_expert_info(experts.truncated)
    end
    for _, zero_range in ipairs(ZeroRanges) do
        local first, last = zero_range[1], math.min(zero_range[2], captured - 1)
        for i = first, last do
            if bytes:get_index(i) ~= 0 then
                tree:add(tvb(i, last - i + 1), "Non-zero byte in a zero field")
                    :add_proto_expert_info(experts.nonzero, string.format(
                        "Byte %d is 0x%02x, bytes %d-%d must be zero", i, bytes:get_index(i),
                        zero_range[1], zero_range[2]))
                break
            end
        end
    end
    pinfo.cols.info = info
end

local function StartsWithAckTag(tvb)
    return tvb:len() >= AckTagSize and tvb(0, AckTagSize):le_uint() == AckTag
end

function krt40.dissector(tvb, pinfo, tree)
    pinfo.cols.protocol = "KRT40"
    local length = tvb:reported_len()
    local subtree = tree:add(krt40, tvb())
    if pinfo.dst_port == DevicePort then
        -- Whatever goes to the device's port is taken by the device as a request.
        DissectRequest(tvb, pinfo, subtree)
    elseif StartsWithAckTag(tvb) and length > ReplyBufferSize then
        subtree:add(fields.kind, tvb(), "other")
        subtree:add_proto_expert_info(experts.oversize, string.format(
            "%d bytes, more than the %d that the program reads: not taken as an acknowledgement",
            length, ReplyBufferSize))
        pinfo.cols.info = string.format("Other datagram (%d bytes, too long to acknowledge)", length)
    elseif StartsWithAckTag(tvb) then
        subtree:add(fields.kind, tvb(), "acknowledgement")
        subtree:add_le(fields.ack_tag, tvb(0, AckTagSize))
        if tvb:len() > AckTagSize then
            subtree:add(fields.trailing, tvb(AckTagSize))
        end
        pinfo.cols.info = string.format("Acknowledgement (%d bytes)", length)
    elseif length == RequestSize then
        -- A request to a device on another port, decoded as this protocol by hand.
        DissectRequest(tvb, pinfo, subtree)
    else
        subtree:add(fields.kind, tvb(), "other")
        pinfo.cols.info = string.format("Other datagram (%d bytes)", length)
    end
    return length
end

DissectorTable.get("udp.port"):add(DevicePort, krt40)
