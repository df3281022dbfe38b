// The data package file's header, content and names (see package_file.h).
#include "package/package_file.h"

#include "foundation/edge_encoding.h"

namespace lansong {

const Text& packageHeader() {
    // Built on the first call and shared by later ones. Both name lines list 58 columns in the
    // order in which buildItemRecord pushes its values, so a column has to be changed in all three
    // places.
    static const Text header =
        "version 1.00\r\n"
        "title,cid,seller_cids,stuff_status,location_state,location_city,item_type,price,"
        "auction_increment,num,valid_thru,freight_payer,post_fee,ems_fee,express_fee,has_invoice,"
        "has_warranty,approve_status,has_showcase,list_time,description,cateProps,postage_id,"
        "has_discount,modified,upload_fail_msg,picture_status,auction_point,picture,video,"
        "skuProps,inputPids,inputValues,outer_id,propAlias,auto_fill,num_id,local_cid,"
        "navigation_type,user_name,syncStatus,is_lighting_consigment,is_xinpin,foodparame,"
        "features,buyareatype,global_stock_type,global_stock_country,sub_stock_type,item_size,"
        "item_weight,sell_promise,custom_design_flag,wireless_desc,barcode,sku_barcode,"
        "newprepay,subtitle\r\n" +
        GBK_TEXT(
            "宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,"
            "有效期,运费承担,平邮,EMS,快递,发票,保修,放入仓库,橱窗推荐,开始时间,宝贝描述,"
            "宝贝属性,邮费模版ID,会员打折,修改时间,上传状态,图片状态,返点比例,新图片,视频,"
            "销售属性组合,用户输入ID串,用户输入名-值对,商家编码,销售属性别名,代充类型,数字ID,"
            "本地ID,宝贝分类,用户名称,宝贝状态,闪电发货,新品,食品专项,尺码库,采购地,库存类型,"
            "国家地区,库存计数,物流体积,物流重量,退换货承诺,定制工具,无线详情,商品条形码,"
            "sku 条形码,7天退货,宝贝卖点");
    return header;
}

Bytes packageFileContent(const Text& records) {
    const Text& header = packageHeader();
    Bytes content;
    // The 2 is for the CR LF below, which makes the reserved size exact.
    content.reserve(header.size() + 2 + records.size());
    content.insert(content.end(), header.begin(), header.end());
    // The header has no line end of its own, so without this the first record would run on from
    // the last column name.
    content.push_back('\r');
    content.push_back('\n');
    content.insert(content.end(), records.begin(), records.end());
    return content;
}

const Text& separatePackageFolderName() {
    // The closing backslash lets choosePackageFolder append this directly to a folder path and
    // create the result.
    return GBK_TEXT("岚松集萃CSV独立数据包\\");
}
const Text& combinedPackageFolderName() {
    return GBK_TEXT("岚松集萃CSV复合数据包\\");
}
const Text& separatePackageFileName() {
    return GBK_TEXT("岚松集萃CSV独立数据包.csv");
}
const Text& combinedPackageFileName() {
    return GBK_TEXT("岚松集萃CSV复合数据包.csv");
}

}  // namespace lansong
